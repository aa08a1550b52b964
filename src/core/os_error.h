#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace wavelorn {

// The system's own wording of a failure, as messages quote it after the path.
inline std::string os_error(int code = errno) { return std::generic_category().message(code); }

}  // namespace wavelorn
