#pragma once
// Names that the tools' results are stored under.

#include <string>
#include <string_view>

namespace wavelorn::python_tools {

// A song or voice name made safe as a folder or file name on every system: the characters
// < > : " / \ | ? * and control characters become "_", leading and trailing dots and spaces go,
// at most 80 characters are kept, and nothing left becomes "song". Eighty characters can still be
// more bytes than a name may have here: a whole name is put together with fit_name.
std::string clean_name(std::string_view name);

// A name that stays inside its folder when joined to it: not empty, not "." or "..", no path
// separator and no NUL. Stem names that come from a tool or a file must be plain.
bool is_plain_name(std::string_view name);

}  // namespace wavelorn::python_tools
