#pragma once
// Deleting what the add-on installers made in the add-on folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wavelorn::addons {

// What the installers make in the add-on folder, in the order it is removed. Nothing else
// there is touched.
inline constexpr std::array<std::string_view, 7> addon_entries{
    "venv", "voice-venv", "python", "uv", "models", "stems-index.json", "voice-install.log",
};

struct Removal {
  std::uint64_t freed = 0;            // bytes of the entries removed whole
  std::vector<std::string> failures;  // "{entry} ({reason})" for each entry not removed whole
};

// Removes each of `addon_entries` present in `folder`, a folder with everything in it. Links
// are never followed: a link is removed as a link, and what it points to stays. An entry's size
// counts only when all of it was removed; it is the sum of the sizes of its files, each file
// with several names counted once.
Removal remove_addon_entries(const std::filesystem::path& folder);

}  // namespace wavelorn::addons
