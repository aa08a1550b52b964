#pragma once
// The length of one folder or file name. This system counts it in bytes of UTF-8, at most 255;
// a name made from a song's name can be longer, above all in scripts of three bytes a character.

#include <cstddef>
#include <string>
#include <string_view>

namespace wavelorn {

inline constexpr std::size_t max_name_bytes = 255;

// `head` followed by `tail`, the head shortened as far as needed (between whole characters,
// dropping spaces and dots left at its end) for both to fit max_name_bytes. The tail (a label,
// a number, an extension) is kept whole.
std::string fit_name(std::string_view head, std::string_view tail);

}  // namespace wavelorn
