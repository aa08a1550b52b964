/*
 * Turns a percent-encoded header value back into UTF-8 text. The raw characters are checked before
 * decoding, and sanitizing waits until all bytes are joined, because one character may span
 * several escapes.
 */
#include "bridge/header_reader.h"

#include <algorithm>

#include "core/utf8.h"

namespace wavelorn::bridge {

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> read_header(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  const bool printable = std::all_of(raw->begin(), raw->end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u <= 0x7E);
  });
  if (!printable) return std::nullopt;

  std::string bytes;
  bytes.reserve(raw->size());
  for (std::size_t i = 0; i < raw->size(); ++i) {
    const char c = (*raw)[i];
    // Both digits must lie inside the value: "%41" becomes "A", while in "%4" the percent sign is
    // copied as it stands.
    if (c == '%' && i + 2 < raw->size()) {
      const int hi = hex_value((*raw)[i + 1]);
      const int lo = hex_value((*raw)[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += c;
  }
  return utf8::sanitize(bytes);
}

}  // namespace wavelorn::bridge
