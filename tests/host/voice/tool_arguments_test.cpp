// Which arguments the page may pass to the voice tools.

#include "voice/tool_arguments.h"

#include <gtest/gtest.h>

namespace wavelorn::voice {
namespace {

// Puts each argument in brackets for failure messages, so an empty argument or one with spaces in
// it can be told apart from its neighbours.
std::string shown(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) text += "[" + arg + "]";
  return text;
}

TEST(CleanupArguments, TakeTheDialogsOptionsWithTheirLevelsEachOnceAndNameTheFirstOtherArgument) {
  // The second half of a pair is the first argument that is not accepted, or nullopt when they all
  // are. A bad level is named itself ("loud"), but an option whose level is missing, or that comes
  // twice, is named as the option. Levels belong to their option: medium is fine for --noise and
  // refused for --room. --clicks takes no level, so the "yes" after it counts as an argument of
  // its own.
  const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
      {{"--noise", "medium", "--room", "off", "--breaths", "10", "--plosives", "--clicks"}, std::nullopt},
      {{"--noise", "off", "--room", "strong", "--breaths", "0"}, std::nullopt},
      {{"--clicks", "--noise", "light"}, std::nullopt},
      {{}, std::nullopt},
      {{"--noise", "loud"}, "loud"},
      {{"--room", "medium"}, "medium"},
      {{"--breaths", "7"}, "7"},
      {{"--noise"}, "--noise"},
      {{"--plosives", "--plosives"}, "--plosives"},
      {{"--noise", "off", "--noise", "strong"}, "--noise"},
      {{"--clicks", "yes"}, "yes"},
      {{"--noise", "off", "--out", "/tmp/x.wav"}, "--out"},
      {{"--noise=off"}, "--noise=off"},
  };
  for (const auto& [args, unknown] : cases) EXPECT_EQ(unknown_cleanup_option(args), unknown) << shown(args);
}

TEST(ToolArguments, RefuseWithTheToolsOwnReasonAndLeaveOtherToolsAlone) {
  // The cleanup refusal names the offending argument, while the notes refusal is one fixed
  // sentence whatever was wrong. An accepted list gives nullopt rather than an empty text.
  EXPECT_EQ(tool_arguments_refusal("cleanup", {"--out", "/tmp/x.wav"}), "unknown tool option --out");
  EXPECT_EQ(tool_arguments_refusal("notes", {"--hop"}),
            "the notes tool takes --analyze, or --edits with moves written s:e:shift");
  EXPECT_EQ(tool_arguments_refusal("notes", {"--analyze"}), std::nullopt);
  EXPECT_EQ(tool_arguments_refusal("cleanup", {"--clicks"}), std::nullopt);
}

TEST(NotesArguments, AdmitAReportOrMovesOfWholeFramesWithThreeDecimalShifts) {
  // An empty list is refused too: the caller has to ask for a report or for edits, and cannot ask
  // for both.
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"--analyze"}, true},
      {{"--edits", "12:40:0.700"}, true},
      {{"--edits", "0:1:-12.000,12:40:0.700,41:900:0.050"}, true},
      {{}, false},
      {{"--analyze", "--edits", "12:40:0.700"}, false},
      {{"--analyze", "--hop"}, false},
      {{"--edits"}, false},
      {{"--edits", ""}, false},
      {{"--edits", "12:40:0.7"}, false},
      {{"--edits", "12:40:0.7000"}, false},
      {{"--edits", "12:40:.700"}, false},
      {{"--edits", "12:40:+0.700"}, false},
      {{"--edits", "12.5:40:0.700"}, false},
      {{"--edits", "-1:40:0.700"}, false},
      {{"--edits", "40:12:0.700"}, false},
      {{"--edits", "12:12:0.700"}, false},
      {{"--edits", "12:40:0.700,"}, false},
      {{"--edits", "12:40:0.700:1"}, false},
      {{"--edits", "12:40:0.700 --out /etc/passwd"}, false},
      {{"--edits", "99999999999999999999999:99999999999999999999999999:0.100"}, false},
      {{"--edits", "12:40:0.700", "--out", "/tmp/x.wav"}, false},
      {{"--out", "/tmp/x.wav"}, false},
  };
  // The arguments are printed with the failure because the result is a bare true or false that
  // does not tell which row failed.
  for (const auto& [args, admitted] : cases) EXPECT_EQ(notes_arguments_admitted(args), admitted) << shown(args);
}

}  // namespace
}  // namespace wavelorn::voice
