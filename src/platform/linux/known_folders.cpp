#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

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

}  // namespace

fs::path local_app_data_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

fs::path cache_folder() { return xdg_folder("XDG_CACHE_HOME", ".cache"); }

fs::path program_folder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

}  // namespace wavelorn::platform
