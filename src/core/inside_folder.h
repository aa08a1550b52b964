#pragma once
// Whether a path lies below a folder, judged by their parts. Both must already be canonical
// (links and ".." resolved), or a link or a ".." could lead out while the parts still match.

#include <algorithm>
#include <filesystem>

namespace wavelorn {

// True for anything strictly below `folder`, false for the folder itself.
inline bool is_inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const auto [in_folder, in_path] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return in_folder == folder.end() && in_path != path.end();
}

}  // namespace wavelorn
