#pragma once
// The three pickers as commands: their arguments read from the page's request.

#include "bridge/command.h"
#include "core/result.h"
#include "platform/dialogs.h"

namespace wavelorn::files {

// `title` (optional; "Choose a music folder" when left out) → the folder's path or null.
Result<bridge::Answer> pick_folder(platform::Dialogs& dialogs, const bridge::Request& request);
// `filterName`, `extensions` → the file's path or null.
Result<bridge::Answer> pick_open_file(platform::Dialogs& dialogs, const bridge::Request& request);
// `suggested`, `filterName`, `extensions` → the path to save to, or null.
Result<bridge::Answer> pick_save_path(platform::Dialogs& dialogs, const bridge::Request& request);

}  // namespace wavelorn::files
