#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace wavelorn::platform {

namespace fs = std::filesystem;

namespace {

fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return fs::temp_directory_path();
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback in HOME.
fs::path xdg_folder(const char* variable, const fs::path& fallback_in_home) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  return home_folder() / fallback_in_home;
}

// The value of one entry of user-dirs.dirs, a line such as XDG_MUSIC_DIR="$HOME/Music", with
// $HOME expanded; empty when the entry is missing or not a folder path.
fs::path user_dir_entry(const std::string& name) {
  std::ifstream file(xdg_folder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
  const std::string prefix = name + "=\"";
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      value = home_folder().string() + value.substr(5);
    } else if (value.empty() || value.front() != '/') {
      return {};
    }
    return fs::path(value).lexically_normal();
  }
  return {};
}

}  // namespace

fs::path music_folder() {
  const fs::path configured = user_dir_entry("XDG_MUSIC_DIR");
  // An entry pointing at the home folder itself means the user turned the folder off.
  const fs::path home = home_folder();
  if (!configured.empty() && configured != home && configured != home / "") return configured;
  return home / "Music";
}

fs::path local_app_data_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

fs::path cache_folder() { return xdg_folder("XDG_CACHE_HOME", ".cache"); }

fs::path program_folder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

}  // namespace wavelorn::platform
