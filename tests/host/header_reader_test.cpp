/*
 * Runs read_header over a table of raw header values and compares what it decodes. The
 * parameterised test runs once per row, and the row's description serves both as the test's name
 * and as the failure message.
 */
#include "bridge/header_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace wavelorn::bridge {
namespace {

// In raw, nullopt is a header that was not sent. In expected it also covers values refused for a
// raw control or non-ASCII character, while an empty header stays an empty string.
struct HeaderCase {
  const char* what;
  std::optional<std::string> raw;
  std::optional<std::string> expected;
};

class HeaderReader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderReader, ReadsAsThePageEncodes) {
  const auto& c = GetParam();
  // The view points into the parameter's own string, which outlives the call.
  EXPECT_EQ(read_header(c.raw ? std::optional<std::string_view>(*c.raw) : std::nullopt), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderReader,
    ::testing::Values(HeaderCase{"missing", std::nullopt, std::nullopt}, HeaderCase{"empty", "", ""},
                      HeaderCase{"plain text with tab and space", "My Song\t1", "My Song\t1"},
                      HeaderCase{"encoded path", "%2Fhome%2Fme%2FMy%20Song.wav", "/home/me/My Song.wav"},
                      HeaderCase{"either hex case", "%c3%a9%C3%A9", "\xC3\xA9\xC3\xA9"},
                      HeaderCase{"lone percent stays", "100%", "100%"},
                      HeaderCase{"percent without two hex digits stays", "%4g%G1%4", "%4g%G1%4"},
                      HeaderCase{"invalid UTF-8 becomes U+FFFD", "a%FFb%C3",
                                 "a\xEF\xBF\xBD"
                                 "b\xEF\xBF\xBD"},
                      HeaderCase{"raw non-ASCII counts as absent", "caf\xC3\xA9", std::nullopt},
                      HeaderCase{"control character counts as absent",
                                 "a\x01"
                                 "b",
                                 std::nullopt},
                      HeaderCase{"DEL counts as absent", "a\x7F", std::nullopt},
                      HeaderCase{"encoded control characters are kept", "a%0Ab", "a\nb"}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) {
      std::string name = info.param.what;
      // GoogleTest takes only letters, digits and underscores in these names, so "lone percent
      // stays" becomes lone_percent_stays. The cast is needed because isalnum is undefined for
      // negative char values.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace wavelorn::bridge
