#pragma once
// Commands about the program itself: its version, the project file it was started with, the
// window's close, and message boxes.

#include <functional>
#include <optional>
#include <string>

#include "bridge/command_table.h"
#include "platform/dialogs.h"

namespace wavelorn::commands {

struct AppCommandContext {
  // Fixed for the whole run.
  std::optional<std::string> startup_file;
  // The dialogs of the moment (the window's once it exists).
  std::function<platform::Dialogs&()> dialogs;
  // Closes the window without asking the page again; does nothing in browser mode.
  std::function<void()> destroy_window;
};

void add_app_commands(bridge::CommandTable& table, AppCommandContext context);

}  // namespace wavelorn::commands
