// The host's side of the contract with the Python tools: command lines, output lines, names,
// error texts and the tool lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/json.h"
#include "python_tools/command_lines.h"
#include "python_tools/output_names.h"
#include "python_tools/tool_lock.h"
#include "python_tools/tool_output.h"
#include "python_tools/tool_run.h"

namespace wavelorn::python_tools {
namespace {

using Args = std::vector<std::string>;

// The tools get plain decimals with the fewest digits that read back as the same double, so 0.1 +
// 0.2 needs all 17 of them while 0.33 stays short. There is no exponent for very small or large
// values, and negative zero loses its sign.
TEST(ToolCommandLines, WriteNumbersInShortestDecimalForm) {
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"},
      {40, "40"},
      {0.33, "0.33"},
      {-12.25, "-12.25"},
      {-0.0, "0"},
      {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(decimal(value), text) << value;
}

// A run puts -u, the script and the input file before the tool's own arguments; a check needs
// neither -u nor an input. Options that are off or absent leave out their flag altogether, but a
// zero is still written, as in "--speed", "0".
TEST(ToolCommandLines, ListTheArgumentsInTheToolsOrder) {
  EXPECT_EQ(check_arguments("/app/separate.py"), (Args{"/app/separate.py", "--check"}));
  EXPECT_EQ(
      run_arguments("/app/separate.py", "/tmp/in.wav", separate_arguments({"/m/S (2)", "htdemucs_ft", "wav", true})),
      (Args{"-u", "/app/separate.py", "--input", "/tmp/in.wav", "--out", "/m/S (2)", "--model", "htdemucs_ft",
            "--format", "wav", "--two-stems"}));
  EXPECT_EQ(separate_arguments({"/o", "htdemucs", "mp3", false}),
            (Args{"--out", "/o", "--model", "htdemucs", "--format", "mp3"}));
  EXPECT_EQ(voice_arguments({"/o.wav", "/v/Anna/anna.pth", -3, 0.5, 0.33, "/v/Anna/anna.index"}),
            (Args{"--out", "/o.wav", "--model", "/v/Anna/anna.pth", "--pitch", "-3", "--index-rate", "0.5", "--protect",
                  "0.33", "--index", "/v/Anna/anna.index"}));
  EXPECT_EQ(voice_arguments({"/o.wav", "/m.pth", 12, 1, 0.5, std::nullopt}),
            (Args{"--out", "/o.wav", "--model", "/m.pth", "--pitch", "12", "--index-rate", "1", "--protect", "0.5"}));
  EXPECT_EQ(
      autotune_arguments({"/o.wav", 11, "minor", 40, 2.5, true}),
      (Args{"--out", "/o.wav", "--key", "11", "--scale", "minor", "--speed", "40", "--smooth", "2.5", "--polish"}));
  EXPECT_EQ(autotune_arguments({"/o.wav", 0, "chromatic", 0, 0, false}),
            (Args{"--out", "/o.wav", "--key", "0", "--scale", "chromatic", "--speed", "0", "--smooth", "0"}));
  // Takes a folder and a base name where the tools above take a single --out.
  EXPECT_EQ(harmony_arguments({"/out", "vocal", 2, "major", "3up,5down", 50}),
            (Args{"--outdir", "/out", "--name", "vocal", "--key", "2", "--scale", "major", "--voices", "3up,5down",
                  "--looseness", "50"}));
  // The output path comes first when there is one, and the caller's own arguments follow
  // unchanged.
  EXPECT_EQ(report_tool_arguments("/o.wav", {"--strength", "2"}), (Args{"--out", "/o.wav", "--strength", "2"}));
  EXPECT_EQ(report_tool_arguments(std::nullopt, {"--json"}), (Args{"--json"}));
}

TEST(ToolOutput, ReadsProtocolLinesAndIgnoresTheRest) {
  // A progress line whose number cannot be read is still a progress line, only without a value.
  // The check inside keeps that case apart from a line not recognised at all, which would also
  // come back as nullopt.
  const auto progress = [](std::string_view line) -> std::optional<double> {
    const auto read = read_tool_line(line);
    EXPECT_TRUE(std::holds_alternative<Progress>(read)) << line;
    return std::holds_alternative<Progress>(read) ? std::get<Progress>(read).value : std::nullopt;
  };
  EXPECT_EQ(progress("PROGRESS 0.25"), 0.25);
  EXPECT_EQ(progress("  PROGRESS 0.5\r"), 0.5);
  // Values are held to the range 0 to 1, so 1.7 becomes 1 and -1 becomes 0.
  EXPECT_EQ(progress("PROGRESS 1.7"), 1.0);
  EXPECT_EQ(progress("PROGRESS -1"), 0.0);
  // The whole rest of the line has to be a number: the 50 is not taken out of "50%".
  EXPECT_EQ(progress("PROGRESS 50%"), std::nullopt);
  EXPECT_EQ(progress("PROGRESS nan"), std::nullopt);
  EXPECT_EQ(progress("PROGRESS x"), std::nullopt);

  const auto device = read_tool_line("DEVICE cuda (NVIDIA RTX 3060)  ");
  ASSERT_TRUE(std::holds_alternative<Device>(device));
  EXPECT_EQ(std::get<Device>(device).text, "cuda (NVIDIA RTX 3060)");

  const auto done = read_tool_line("DONE {\"stems\": [\"vocals\"]}");
  ASSERT_TRUE(std::holds_alternative<Done>(done));
  EXPECT_EQ(std::get<Done>(done).result, Json({{"stems", {"vocals"}}}));

  // Text that starts with a quote but does not parse as JSON is kept as it came, quote included,
  // so a broken message is still shown.
  const std::pair<const char*, const char*> errors[] = {
      {"ERROR CUDA out of memory", "CUDA out of memory"},
      {R"(ERROR "Line one\nsaid \"no\"")", "Line one\nsaid \"no\""},
      {R"(ERROR "unterminated)", "\"unterminated"},
      {"ERROR [1, 2]", "[1, 2]"},  // only a JSON string is decoded
  };
  for (const auto& [line, message] : errors) {
    const auto read = read_tool_line(line);
    ASSERT_TRUE(std::holds_alternative<ToolError>(read)) << line;
    EXPECT_EQ(std::get<ToolError>(read).message, message);
  }

  // Keywords count only in capitals and as whole words at the start of the line. PROGRESS without
  // anything after it and DONE without valid JSON are treated as ordinary output.
  for (const char* other : {"", "Loading model", "PROGRESS", "progress 0.5", "DONE not json", "DONEX {}", "xERROR a"}) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(read_tool_line(other))) << other;
  }
}

TEST(ToolFailureTexts, UseTheErrorMessageElseTheLastFiveErrorLinesElseTheFallback) {
  // Blank lines at the end are dropped before counting and carriage returns are removed, so of the
  // seven lines a to g the last five remain. A blank line in the middle counts and stays, as the
  // third case shows.
  EXPECT_EQ(last_lines("a\nb\r\nc\nd\ne\nf\ng\n\n", 5), "c\nd\ne\nf\ng");
  EXPECT_EQ(last_lines("only\n", 5), "only");
  EXPECT_EQ(last_lines("a\n\nb", 5), "a\n\nb");
  EXPECT_EQ(last_lines("\n \n", 5), "");
  EXPECT_EQ(last_characters("abcdef\n", 3), "def");
  // Two characters are five bytes here, two for é and three for the euro sign; counting bytes
  // would cut the latter apart.
  EXPECT_EQ(last_characters("x\xC3\xA9\xE2\x82\xAC", 2), "\xC3\xA9\xE2\x82\xAC");  // whole characters
  EXPECT_EQ(last_characters("ab", 300), "ab");

  // Exit status 0, no message, no result and six lines of error output, of which the last five are
  // used. Setting a message afterwards shows that it takes precedence over them.
  RunOutcome run{0, std::nullopt, std::nullopt, "1\n2\n3\n4\n5\n6\n"};
  EXPECT_EQ(failure_message(run, "separation failed"), "2\n3\n4\n5\n6");
  run.error = "CUDA out of memory";
  EXPECT_EQ(failure_message(run, "separation failed"), "CUDA out of memory");
  EXPECT_EQ(failure_message(RunOutcome{0, std::nullopt, std::nullopt, "\n"}, "separation failed"), "separation failed");
  // Waiting for the tool failed: the system's reason comes first, whatever the tool said.
  EXPECT_EQ(failure_message(RunOutcome{fail("No child processes"), "CUDA out of memory", std::nullopt, "1\n"},
                            "separation failed"),
            "No child processes");
}

TEST(OutputNames, CleanNamesForFoldersAndFiles) {
  // Each character that may not stand in a name becomes one underscore, even if it takes two
  // bytes, and dots and spaces are trimmed at both ends. A byte that is not valid UTF-8 becomes
  // the replacement character U+FFFD.
  const std::pair<std::string, std::string> cases[] = {
      {"My Song", "My Song"},
      {"Live: Berlin", "Live_ Berlin"},
      {"<>:\"/\\|?*", "_________"},
      {". . .", "song"},
      {"", "song"},
      {"  ..Intro.. ", "Intro"},
      {"tab\there\x7f", "tab_here_"},
      {"next\xC2\x85line\xC2\xA0kept", "next_line\xC2\xA0kept"},  // U+0085 is a control character, U+00A0 is not
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"bad\xFFutf8", "bad\xEF\xBF\xBDutf8"},
  };
  for (const auto& [name, cleaned] : cases) EXPECT_EQ(clean_name(name), cleaned) << name;

  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += "\xC3\xA9";  // two bytes each
  // The limit is 80 characters, not bytes: 100 characters of two bytes are cut to 160 bytes.
  EXPECT_EQ(clean_name(long_name), long_name.substr(0, 160));
}

TEST(OutputNames, PlainNamesStayInsideTheirFolder) {
  // Leading dots are allowed; only the exact names "." and ".." are refused.
  for (const char* plain : {"vocals", "other.v2", "drums (1)", "..hidden"}) EXPECT_TRUE(is_plain_name(plain)) << plain;
  // The length 3 is needed for the last name: without it the view would end at the zero byte and
  // hold just "a", which is plain.
  for (std::string_view odd :
       {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("../x"),
        std::string_view("a/b"), std::string_view("a\\b"), std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(is_plain_name(odd)) << odd;
  }
}

TEST(ToolLockTest, LetsOneRunThroughAtATime) {
  ToolLock lock;
  std::atomic<int> inside = 0;
  std::atomic<int> most_inside = 0;
  std::atomic<int> finished = 0;
  std::vector<std::thread> runs;
  {
    auto first = lock.acquire();
    // try_acquire returns at once instead of waiting; acquire here would block this thread for
    // good.
    EXPECT_FALSE(lock.try_acquire()) << "held";
    for (int i = 0; i < 4; ++i) {
      runs.emplace_back([&] {
        auto hold = lock.acquire();
        // Counts the threads between taking and releasing the lock; a second one inside would
        // raise the maximum to 2. The short sleep gives such an overlap time to happen.
        most_inside = std::max(most_inside.load(), ++inside);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --inside;
        ++finished;
      });
    }
    // Gives the four threads time to reach acquire(), so that the zero below means they are
    // waiting and not that they have yet to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(finished, 0) << "nobody gets in while the first run holds the lock";
  }
  // The block above has ended and released the first hold; joining inside it would wait forever.
  for (auto& t : runs) t.join();
  EXPECT_EQ(finished, 4);
  EXPECT_EQ(most_inside, 1);
  EXPECT_TRUE(lock.try_acquire()) << "free again";
}

// The turn goes by when a place was taken, not by when its thread began to wait. Place 2 waits
// first, yet place 0 runs before it, and place 1 is destroyed unused.
TEST(ToolLockTest, ServesPlacesInTheOrderTheyWereTakenAndSkipsPlacesGivenUp) {
  ToolLock lock;
  std::vector<int> order;
  std::mutex order_mutex;
  std::vector<std::thread> runs;
  {
    // Held while the places are taken and the threads start, so that nobody is served before both
    // are waiting.
    auto first = lock.acquire();
    std::vector<ToolLock::Place> places;
    for (int i = 0; i < 3; ++i) places.push_back(lock.take_place());
    { auto given_up = std::move(places[1]); }  // a run that never started
    // The later place starts waiting first.
    for (int i : {2, 0}) {
      // Each thread owns its place, which wait_turn() uses up; the lambda is mutable because
      // moving from a captured value changes it.
      runs.emplace_back([&, i, place = std::move(places[i])]() mutable {
        auto hold = std::move(place).wait_turn();
        std::lock_guard guard(order_mutex);
        order.push_back(i);
      });
      // Lets the thread just started begin waiting before the next one, so the waiting order
      // really is 2, then 0.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
  for (auto& t : runs) t.join();
  // Were the place given up not skipped, place 2 would wait for it forever and the joins above
  // would never return.
  EXPECT_EQ(order, (std::vector<int>{0, 2}));
  EXPECT_TRUE(lock.try_acquire()) << "free again";
}

}  // namespace
}  // namespace wavelorn::python_tools
