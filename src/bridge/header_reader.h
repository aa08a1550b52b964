#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wavelorn::bridge {

// Reads a text header sent by the page, which percent-encodes free text as UTF-8.
// Absent stays absent; a value with any character outside tab and printable ASCII counts as
// absent; "%XX" becomes that byte, a lone "%" stays; invalid UTF-8 becomes U+FFFD.
std::optional<std::string> read_header(std::optional<std::string_view> raw);

}  // namespace wavelorn::bridge
