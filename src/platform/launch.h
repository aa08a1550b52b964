#pragma once
// Starting outside programs. Always an argument vector, never a shell: nothing inside an
// argument can change which program runs or what it is told.

#include <string>
#include <vector>

#include "core/result.h"

namespace wavelorn::platform {

// Starts argv[0] (looked up in PATH when it holds no slash) with the rest as its arguments and
// returns at once, without waiting for it to end. The program gets its own session, standard
// input from /dev/null, none of this process's other open files, and default signal handling.
// Fails with "Could not start {program}: {reason}" when it cannot be started.
Status launch_detached(const std::vector<std::string>& argv);

}  // namespace wavelorn::platform
