#pragma once
// The program's one window with the editor page in its web view.

#include <functional>
#include <memory>
#include <string>

#include "bridge/access_key.h"
#include "bridge/command_table.h"
#include "core/result.h"
#include "page_store/page_table.h"
#include "platform/dialogs.h"

namespace wavelorn::platform {

class MainWindow {
 public:
  virtual ~MainWindow() = default;
  // Closes the window at once, without asking the page again. Window thread only.
  virtual void destroy() = 0;
  // Native dialogs that belong to this window.
  virtual Dialogs& dialogs() = 0;
};

struct MainWindowSetup {
  const page_store::PageTable& pages;
  bridge::CommandTable& commands;
  const bridge::AccessKey& key;
  // Diagnostics: the page's console on standard output.
  bool page_console_to_stdout = false;
  // For tests only: the web view's stand-in microphone instead of the machine's inputs.
  bool mock_microphone = false;
  // Called once when the window is gone: with 0 after a normal close, non-zero when the web
  // view could not start.
  std::function<void(int status)> on_gone;
};

// Opens the window (maximized) and loads the start page. Needs an initialised display.
Result<std::unique_ptr<MainWindow>> open_main_window(MainWindowSetup setup);

// Prepares the windowing toolkit; fails with the reason when there is no display.
Status init_display();

// Tells the person who started the program, in a message box, that the editor could not be
// shown and why. Needs an initialised display.
void show_start_failure(const std::string& reason);

// Dialogs without a parent window, for browser mode on a machine with a display.
std::unique_ptr<Dialogs> make_free_dialogs();

}  // namespace wavelorn::platform
