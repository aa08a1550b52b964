#pragma once
// The file and folder commands: pickers, reading, writing, listing and copying files, the
// file manager and web links, the shipped texts, and the program's own media files.

#include <functional>

#include "bridge/command_table.h"
#include "platform/dialogs.h"

namespace wavelorn::files {

struct FileCommandContext {
  // The dialogs of the moment (the window's once it exists).
  std::function<platform::Dialogs&()> dialogs;
};

void add_file_commands(bridge::CommandTable& table, FileCommandContext context);

}  // namespace wavelorn::files
