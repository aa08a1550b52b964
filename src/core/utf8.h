#pragma once

#include <string>
#include <string_view>

namespace wavelorn::utf8 {

// The bytes as UTF-8 text, each invalid sequence (maximal subpart) replaced by U+FFFD.
std::string sanitize(std::string_view bytes);

bool is_valid(std::string_view bytes);

}  // namespace wavelorn::utf8
