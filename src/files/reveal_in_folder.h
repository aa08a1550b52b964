#pragma once

#include <string>

#include "core/result.h"

namespace wavelorn::files {

// Shows the file selected in the desktop's file manager, without waiting for it.
// Failures: "The file isn't there any more: {path}", the system's reason when no file manager
// can be started.
Status reveal_in_folder(const std::string& path);

}  // namespace wavelorn::files
