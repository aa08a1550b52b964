#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::app {

// The project file the program was started with: the first argument that names an existing
// regular file with the project extension (any ASCII letter case), exactly as it was written.
std::optional<std::string> find_startup_file(const std::vector<std::string>& arguments);

}  // namespace wavelorn::app
