#pragma once
// Running a program in a terminal window of its own, for programs that talk to the user as
// they work (the add-on installers). Always an argument vector, never a shell command line.

#include <string>
#include <vector>

#include "core/result.h"

namespace wavelorn::platform {

// Opens the desktop's terminal program running argv[0] with the rest as its arguments, and
// returns without waiting. Fails when no terminal program is found or it cannot be started.
Status open_in_terminal(const std::vector<std::string>& argv);

}  // namespace wavelorn::platform
