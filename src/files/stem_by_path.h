#pragma once

#include <filesystem>
#include <string>

#include "bridge/command.h"
#include "core/result.h"

namespace wavelorn::files {

// Reads a file the program made under the stems root, by the path a project saved. A path that
// names no file here (saved on another computer or account) is looked for by its last two parts
// (the stem folder and the file) under this user's stems root. Only WAV and MP3 files whose real
// path lies inside the real stems root are served.
// Failures: "no stems folder", "stem not found", the system's reason when the read fails.
Result<bridge::Bytes> stem_by_path(const std::filesystem::path& stems_root, const std::string& path);

}  // namespace wavelorn::files
