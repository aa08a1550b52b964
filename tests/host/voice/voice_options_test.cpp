// How the voice commands read their headers: defaults, ranges and the values that do not read.

#include "voice/voice_options.h"

#include <gtest/gtest.h>

#include <map>

namespace wavelorn::voice {
namespace {

using Sent = std::map<std::string, std::string, std::less<>>;

// Builds the lookup that the read functions take. The closure holds its own copy of the map, so a
// temporary may be passed in. A header that was not sent gives nullopt, which is different from
// one sent with an empty text. std::less<> in the map type lets find take the string_view as it
// is.
Headers headers(const Sent& sent) {
  return [sent](std::string_view name) -> std::optional<std::string> {
    const auto found = sent.find(name);
    return found == sent.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
}

TEST(VoiceOptions, PitchIsAWholeNumberOfSemitonesWithinTwoOctaves) {
  // Out of range values are clamped, so 30 becomes 24, and a number too long for an int ends at
  // the limit of its sign. The whole text has to read as an integer: "12.5" gives the default 0,
  // not 12. One leading sign is allowed, two are not.
  const std::pair<std::optional<std::string>, int> cases[] = {
      {std::nullopt, 0},
      {"12", 12},
      {"+7", 7},
      {"-5", -5},
      {"30", 24},
      {"-40", -24},
      {"loud", 0},
      {"12.5", 0},
      {"", 0},
      {"99999999999999999999999", 24},
      {"-99999999999999999999999", -24},
      {"--3", 0},
  };
  for (const auto& [sent, pitch] : cases) {
    // An absent header is tested with an empty map, not with an empty value, which has a row of
    // its own.
    const Sent all = sent ? Sent{{"pitch", *sent}} : Sent{};
    EXPECT_EQ(read_convert_options(headers(all)).pitch, pitch) << sent.value_or("(absent)");
  }
}

TEST(VoiceOptions, KeyIsTakenRoundTheTwelvePitchClasses) {
  // Keys wrap where pitches clamp. -13 leaves -1 after taking out twelve, and adding twelve gives
  // 11; a bare % in C++ would stay at -1. A note name such as "C" does not read as a number and
  // gives 0.
  const std::pair<std::optional<std::string>, int> cases[] = {
      {std::nullopt, 0}, {"0", 0}, {"11", 11}, {"-1", 11}, {"14", 2}, {"-13", 11}, {"24", 0}, {"C", 0},
  };
  for (const auto& [sent, key] : cases) {
    const Sent all = sent ? Sent{{"key", *sent}} : Sent{};
    // Both option readers are held to the same table, so they have to agree on the key.
    EXPECT_EQ(read_autotune_options(headers(all)).key, key) << sent.value_or("(absent)");
    EXPECT_EQ(read_harmony_options(headers(all)).key, key) << sent.value_or("(absent)");
  }
}

TEST(VoiceOptions, DefaultsWhenNothingIsSent) {
  const auto convert = read_convert_options(headers({}));
  EXPECT_FALSE(convert.model);
  EXPECT_EQ(convert.index_rate, 0.5);
  EXPECT_EQ(convert.protect, 0.33);
  EXPECT_EQ(convert.name, "vocals");
  EXPECT_FALSE(convert.folder);

  const auto tune = read_autotune_options(headers({}));
  EXPECT_EQ(tune.scale, "chromatic");
  EXPECT_EQ(tune.speed, 40);
  EXPECT_EQ(tune.smooth, 0);
  EXPECT_FALSE(tune.polish);
  // The label was not sent either; it takes the scale, which is itself a default here.
  EXPECT_EQ(tune.label, "chromatic");
  EXPECT_EQ(tune.name, "vocal");

  const auto harmony = read_harmony_options(headers({}));
  EXPECT_EQ(harmony.scale, "major");
  EXPECT_EQ(harmony.voices, "3up");
  EXPECT_EQ(harmony.looseness, 50);
  EXPECT_EQ(harmony.name, "vocal");

  const auto tool = read_tool_options(headers({}));
  // A missing tool name reads as an empty text; refusing it is left to the service.
  EXPECT_EQ(tool.tool, "");
  EXPECT_TRUE(tool.args.empty());
  EXPECT_FALSE(tool.report_only);
  EXPECT_EQ(tool.name, "vocal");
  EXPECT_EQ(tool.suffix, "clean");
}

TEST(VoiceOptions, NumbersAreClampedWhereTheyHaveARangeAndDefaultWhenUnreadable) {
  // Both numbers lie above their range and come back as its upper end, 1000 and 100; the next call
  // does the same for the lower end, 0.
  const auto tune = read_autotune_options(headers({{"speed", "2000"}, {"smooth", "150"}, {"scale", "minor"}}));
  EXPECT_EQ(tune.speed, 1000);
  EXPECT_EQ(tune.smooth, 100);
  EXPECT_EQ(tune.label, "minor") << "the label defaults to the scale read";
  const auto low = read_autotune_options(headers({{"speed", "-5"}, {"smooth", "-0.5"}, {"scale", "Major"}}));
  EXPECT_EQ(low.speed, 0);
  EXPECT_EQ(low.smooth, 0);
  EXPECT_EQ(low.scale, "chromatic") << "scales are compared exactly";

  const auto convert = read_convert_options(headers({{"index_rate", "0.75"}, {"protect", "lots"}}));
  EXPECT_EQ(convert.index_rate, 0.75);
  // "lots" does not read, so protect falls back to 0.33 instead of becoming 0.
  EXPECT_EQ(convert.protect, 0.33);
  // Many number parsers accept "nan", and clamping would not catch it because comparisons with it
  // are false; it has to count as unreadable.
  EXPECT_EQ(read_convert_options(headers({{"index_rate", "nan"}})).index_rate, 0.5);
  // Spaces around a number are accepted, unlike around the flag value in the next test.
  EXPECT_EQ(read_harmony_options(headers({{"looseness", " 20 "}})).looseness, 20);
}

TEST(VoiceOptions, FlagsAndModesTakeOnlyTheirOneValue) {
  EXPECT_TRUE(read_autotune_options(headers({{"polish", "1"}})).polish);
  // Anything but the exact text "1" leaves the flag off, even "true" or a 1 with a space before
  // it.
  for (const char* other : {"0", "true", "yes", " 1"}) {
    EXPECT_FALSE(read_autotune_options(headers({{"polish", other}})).polish) << other;
  }
  EXPECT_TRUE(read_tool_options(headers({{"mode", "json"}})).report_only);
  EXPECT_FALSE(read_tool_options(headers({{"mode", "JSON"}})).report_only);
}

TEST(VoiceOptions, HarmonyVoicesKeepOnlyLettersDigitsAndCommas) {
  // Unwanted characters are dropped and the rest closes up, so the space and the exclamation mark
  // vanish while the comma still separates the voices.
  EXPECT_EQ(read_harmony_options(headers({{"voices", "3up, 5down!"}})).voices, "3up,5down");
  EXPECT_EQ(read_harmony_options(headers({{"voices", "8up;rm -rf /,dbl"}})).voices, "8uprmrf,dbl");
  // The accented letter is not an ASCII letter, so no byte of it may remain.
  EXPECT_EQ(read_harmony_options(headers({{"voices", "3ùp"}})).voices, "3p");
}

TEST(VoiceOptions, ToolArgumentsAreAJsonListOfTextsOrNothing) {
  EXPECT_EQ(read_tool_options(headers({{"args", R"(["--noise","medium","--breaths","10"])"}})).args,
            (std::vector<std::string>{"--noise", "medium", "--breaths", "10"}));
  // One item that is not a text empties the whole list, so "--noise" is not passed on without the
  // 3 that followed it. Text that is not JSON gives an empty list as well, not an error.
  for (const char* other : {R"(["--noise", 3])", R"("--noise")", R"({"a":"b"})", "[--noise]", ""}) {
    EXPECT_TRUE(read_tool_options(headers({{"args", other}})).args.empty()) << other;
  }
}

}  // namespace
}  // namespace wavelorn::voice
