#pragma once
// What the desktop offers beyond our window: its file manager and the default web browser.
// Both return as soon as the other program has been asked; neither waits for it.

#include <filesystem>
#include <string>

#include "core/result.h"

namespace wavelorn::platform {

// Shows a file (or folder) selected in its folder in the desktop's file manager; where the
// file manager cannot be asked, opens the folder that holds it.
Status show_in_file_manager(const std::filesystem::path& item);

// Opens a web address in the user's default web browser.
Status open_web_address(const std::string& address);

}  // namespace wavelorn::platform
