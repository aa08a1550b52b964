/*
 * Picks the folder and the file name for a tool's result. The folder is settled first, then a name
 * is tried in it until one is free.
 */
#include "voice/output_files.h"

#include "app/folders.h"
#include "core/inside_folder.h"
#include "core/name_length.h"

namespace wavelorn::voice {

namespace fs = std::filesystem;

Result<fs::path> output_folder(const std::optional<std::string>& requested, std::string_view default_name) {
  std::error_code ec;
  if (requested && !requested->empty()) {
    // Both sides are resolved before they are compared, so a link inside the root that leads
    // elsewhere is judged by its target. A path that does not exist sets ec and falls through to
    // the default folder.
    const fs::path root = fs::canonical(app::stems_root(), ec);
    const fs::path folder = ec ? fs::path() : fs::canonical(*requested, ec);
    if (!ec && fs::is_directory(folder, ec) && is_inside(root, folder)) return folder;
  }
  const fs::path folder = app::stems_root() / default_name;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  return folder;
}

fs::path free_name(const fs::path& folder, std::string_view head, std::string_view tail, std::string_view ext) {
  const std::string unnumbered = std::string(tail) + std::string(ext);
  fs::path candidate = folder / fit_name(head, unnumbered);
  for (int n = 2;; ++n) {
    std::error_code ec;
    // The name is not reserved, so callers must keep others from choosing in the same folder until
    // the file is made.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    candidate = folder / fit_name(head, std::string(tail) + " " + std::to_string(n) + std::string(ext));
  }
}

std::string signed_pitch(int pitch) { return (pitch < 0 ? "" : "+") + std::to_string(pitch); }

}  // namespace wavelorn::voice
