/*
 * Finds the project file among the program's arguments, testing the extension before asking the
 * disk.
 */
#include "app/startup_file.h"

#include <algorithm>
#include <filesystem>

#include "app/constants.h"
#include "core/ascii.h"

namespace wavelorn::app {

namespace fs = std::filesystem;

static bool has_project_extension(const fs::path& path) {
  const std::string ext = path.extension().string();  // ".kalvoren", or empty for a dot-file
  // The extension keeps its dot, so "song.KALVOREN" gives ".KALVOREN" and matches without the dot,
  // while "song." gives "." and fails the size test.
  return ext.size() > 1 && ascii::iequals(std::string_view(ext).substr(1), project_extension);
}

std::optional<std::string> find_startup_file(const std::vector<std::string>& arguments) {
  auto found = std::find_if(arguments.begin(), arguments.end(), [](const std::string& arg) {
    const fs::path path(arg);
    std::error_code ec;
    return has_project_extension(path) && fs::is_regular_file(path, ec);
  });
  if (found == arguments.end()) return std::nullopt;
  return *found;
}

}  // namespace wavelorn::app
