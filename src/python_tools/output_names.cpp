/*
 * Turns free text into a single file name, and tests whether a given name is already a single one.
 * clean_name passes the text through utf8::sanitize, then replaces characters, trims the ends and
 * cuts the length, in that order. is_plain_name changes nothing and only answers yes or no.
 */
#include "python_tools/output_names.h"

#include "core/utf8.h"

namespace wavelorn::python_tools {

namespace {

constexpr std::size_t max_name_characters = 80;
constexpr std::string_view reserved = "<>:\"/\\|?*";

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

std::string clean_name(std::string_view name) {
  const std::string text = utf8::sanitize(name);
  std::string cleaned;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F are the control characters C2 80 to C2 9F in UTF-8.
    if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      cleaned += '_';
      // The second byte is skipped, so C2 85 becomes one "_", while C2 A9 is kept.
      ++i;
    } else if (byte < 0x20 || byte == 0x7f || reserved.find(text[i]) != std::string_view::npos) {
      cleaned += '_';
    } else {
      cleaned += text[i];
    }
  }

  std::string_view kept = cleaned;
  while (!kept.empty() && (kept.front() == '.' || kept.front() == ' ')) kept.remove_prefix(1);
  while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) kept.remove_suffix(1);

  // `end` counts bytes and `characters` counts whole sequences, so 80 two-byte letters keep 160
  // bytes.
  std::size_t end = 0;
  for (std::size_t characters = 0; end < kept.size() && characters < max_name_characters; ++characters) {
    do {
      ++end;
    } while (end < kept.size() && is_continuation(kept[end]));
  }
  kept = kept.substr(0, end);
  return kept.empty() ? std::string("song") : std::string(kept);
}

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace wavelorn::python_tools
