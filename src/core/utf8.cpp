#include "core/utf8.h"

#include <cstdint>

namespace wavelorn::utf8 {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `at`, or the length of the maximal invalid subpart
// (negated) that must be replaced by one U+FFFD, following the Unicode recommendation.
int sequence_length(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  int need;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    const std::size_t i = at + static_cast<std::size_t>(k);
    if (i >= s.size()) return -k;
    const std::uint8_t c = byte(i);
    const bool fits = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    if (!fits) return -k;
  }
  return need + 1;
}

}  // namespace

std::string sanitize(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const int len = sequence_length(bytes, at);
    if (len > 0) {
      out.append(bytes.substr(at, static_cast<std::size_t>(len)));
      at += static_cast<std::size_t>(len);
    } else {
      out.append(replacement);
      at += static_cast<std::size_t>(-len);
    }
  }
  return out;
}

bool is_valid(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const int len = sequence_length(bytes, at);
    if (len < 0) return false;
    at += static_cast<std::size_t>(len);
  }
  return true;
}

}  // namespace wavelorn::utf8
