#pragma once
// The user's and the program's folders, as this system names them. Read afresh on every call,
// so that tests can point HOME and the XDG variables elsewhere.

#include <filesystem>

namespace wavelorn::platform {

// Per-user application data ($XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path local_app_data_folder();
// The user's Music folder: the XDG music folder (user-dirs.dirs), else ~/Music.
std::filesystem::path music_folder();
// Per-user caches ($XDG_CACHE_HOME, else ~/.cache).
std::filesystem::path cache_folder();
// The folder that holds the program and the files shipped beside it.
std::filesystem::path program_folder();

}  // namespace wavelorn::platform
