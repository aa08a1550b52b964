#pragma once
// The texts shipped beside the program that the page may read: the licence, the third-party
// notices, and the LAME build that a user may swap for another.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace wavelorn::files {

// CONTRACT: the file name of the page's built-in LAME entry (page/build.mjs), which the build also
// puts beside the program; the page asks for this name (page/src/audio/lameLocation.ts) to prefer
// a LAME build placed beside the program over its own.
inline constexpr std::string_view lame_library_file = "lame.js";

inline constexpr std::array<std::string_view, 3> shipped_texts = {lame_library_file, "LICENSE.txt",
                                                                  "THIRD-PARTY-NOTICES.txt"};

// The shipped file's text, read from the program folder. Names compare exactly, letter case
// included. Failures: "not a shipped file", "{name}: {reason}".
Result<std::string> resource_text(const std::filesystem::path& program_folder, const std::string& name);

}  // namespace wavelorn::files
