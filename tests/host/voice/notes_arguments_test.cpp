// Which arguments the page may pass to the notes tool.

#include "voice/notes_arguments.h"

#include <gtest/gtest.h>

namespace wavelorn::voice {
namespace {

TEST(NotesArguments, AdmitAReportOrMovesOfWholeFramesWithThreeDecimalShifts) {
  // Frames must rise, so 12:40 passes while 40:12 and the empty range 12:12 fail. A shift needs a
  // digit before the point and exactly three after it: 0.700 passes, 0.7, 0.7000 and .700 do not.
  // Moves are joined by commas inside one argument, with none left over at the end. The long run
  // of nines is in rising order and is still refused.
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
  for (const auto& [args, admitted] : cases) {
    // Brackets keep the argument borders visible on a failure: a lone --edits prints differently
    // from --edits followed by an empty text.
    std::string shown;
    for (const auto& arg : args) shown += "[" + arg + "]";
    EXPECT_EQ(notes_arguments_admitted(args), admitted) << shown;
  }
}

}  // namespace
}  // namespace wavelorn::voice
