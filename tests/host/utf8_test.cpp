/*
 * Feeds a table of byte strings to sanitize and is_valid, expecting is_valid to hold exactly where
 * sanitize changes nothing.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace wavelorn::utf8 {
namespace {

constexpr const char* fffd = "\xEF\xBF\xBD";

TEST(Utf8Sanitize, ReplacesEachMaximalInvalidSubpartOnce) {
  struct Case {
    std::string in, out;
  };
  // E2 82 is the start of a character and gives one U+FFFD, while C0 AF starts nothing and gives
  // two. The last input is split because \x82b would read as one hex escape.
  const Case cases[] = {
      {"plain", "plain"},
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},                      // a four-byte character
      {"\xE2\x82", fffd},                                            // truncated three-byte sequence
      {"\xC0\xAF", std::string(fffd) + fffd},                        // overlong: two bad bytes
      {"\xED\xA0\x80", std::string(fffd) + fffd + fffd},             // surrogate
      {"\xF4\x90\x80\x80", std::string(fffd) + fffd + fffd + fffd},  // beyond U+10FFFF
      {"a\xE2\x82"
       "b",
       std::string("a") + fffd + "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitize(c.in), c.out) << c.in;
    EXPECT_EQ(is_valid(c.in), c.in == c.out) << c.in;
  }
}

}  // namespace
}  // namespace wavelorn::utf8
