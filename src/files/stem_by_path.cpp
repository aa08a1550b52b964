#include "files/stem_by_path.h"

#include <sys/stat.h>

#include <vector>

#include "core/ascii.h"
#include "core/inside_folder.h"
#include "files/file_reading.h"

namespace wavelorn::files {

namespace fs = std::filesystem;

namespace {

bool names_a_file(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The stems root joined with the path's last two parts, whichever separator the saving system used.
std::optional<fs::path> under_this_root(const fs::path& root, const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path + "/") {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (parts.size() < 2) return std::nullopt;
  return root / parts[parts.size() - 2] / parts.back();
}

bool is_served_type(const fs::path& path) {
  const std::string extension = path.extension().string();
  return ascii::iequals(extension, ".wav") || ascii::iequals(extension, ".mp3");
}

}  // namespace

Result<bridge::Bytes> stem_by_path(const fs::path& stems_root, const std::string& path) {
  std::error_code ec;
  const fs::path root = fs::canonical(stems_root, ec);
  if (ec || !fs::is_directory(root, ec)) return fail("no stems folder");

  fs::path wanted(path);
  if (!names_a_file(wanted)) {
    if (auto moved = under_this_root(root, path)) wanted = *moved;
  }
  // The real path decides: a link inside the root that leads out of it is refused, and so is
  // any ".." that climbs out.
  const fs::path real = fs::canonical(wanted, ec);
  if (ec || !is_served_type(real) || !is_inside(root, real) || !fs::is_regular_file(real, ec)) {
    return fail("stem not found");
  }

  auto bytes = read_whole_file(real);
  if (!bytes) return std::move(bytes).take_error();
  return bytes;
}

}  // namespace wavelorn::files
