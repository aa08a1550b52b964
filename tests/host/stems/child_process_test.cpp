// Child processes: argument vectors, output read line by line while a flood of error output is
// drained, time limits, and no child left behind when the program ends.

#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/process_gone.h"

namespace wavelorn::platform {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<ChildProcess> shell(const std::string& script, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args{"-c", script, "sh"};
  args.insert(args.end(), more.begin(), more.end());
  auto child = ChildProcess::start("/bin/sh", args);
  EXPECT_TRUE(child.ok()) << child.error();
  return std::move(child).value();
}

using testing::process_gone;

TEST(ChildProcessTest, PassesArgumentsAsTheyAreWithoutAShell) {
  auto child = shell("for a in \"$@\"; do printf '%s\\n' \"$a\"; done", {"two words", "$HOME", "a;b", "*"});
  std::vector<std::string> lines;
  EXPECT_TRUE(child->read_lines([&](std::string_view line) { lines.emplace_back(line); }));
  EXPECT_EQ(lines, (std::vector<std::string>{"two words", "$HOME", "a;b", "*"}));
  EXPECT_EQ(child->wait().value(), 0);
}

TEST(ChildProcessTest, ReadsOutputLinesWhileItsErrorOutputIsDrained) {
  // 4 MB of error output before the first line: a host that did not drain it would wait forever.
  auto child = shell(
      "head -c 4000000 /dev/zero | tr '\\0' 'e' >&2; printf 'one\\ntwo\\r\\nlast without break'; "
      "echo 'the end' >&2; exit 7");
  std::vector<std::string> lines;
  EXPECT_TRUE(child->read_lines([&](std::string_view line) { lines.emplace_back(line); }));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two\r", "last without break"}));
  EXPECT_EQ(child->wait().value(), 7);
  const std::string errors = child->error_output();
  EXPECT_LT(errors.size(), 1'000'000u) << "only the end is kept";
  EXPECT_TRUE(errors.ends_with("eeeethe end\n"));
}

TEST(ChildProcessTest, ReportsWhyAProgramCannotStart) {
  auto missing = ChildProcess::start("/nonexistent/python", {"x.py"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
  const auto text_file =
      std::filesystem::temp_directory_path() / ("wavelorn-not-a-program-" + std::to_string(::getpid()));
  std::ofstream(text_file) << "hello\n";
  std::filesystem::permissions(text_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto not_a_program = ChildProcess::start(text_file, {});
  std::filesystem::remove(text_file);
  ASSERT_FALSE(not_a_program.ok());
  EXPECT_EQ(not_a_program.error(), "Permission denied");
}

TEST(ChildProcessTest, StopsReadingAtTheDeadlineAndEndsWhatTheProgramStarted) {
  auto child = shell("sleep 60 & echo $!; echo started; wait");
  std::vector<std::string> lines;
  // Each read stops at its deadline with the program still running; a busy machine may need
  // several before the shell has written both lines.
  for (int i = 0; i < 100 && lines.size() < 2; ++i) {
    EXPECT_FALSE(child->read_lines([&](std::string_view line) { lines.emplace_back(line); },
                                   ChildProcess::Clock::now() + 300ms));
  }
  ASSERT_EQ(lines.size(), 2u);
  child->kill();
  EXPECT_EQ(child->wait().value(), 128 + SIGKILL);
  const pid_t grandchild = std::stoi(lines[0]);
  for (int i = 0; i < 1000 && !process_gone(grandchild); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(process_gone(grandchild));
}

TEST(ChildProcessTest, StopsReadingWhenTheProgramEndsThoughWhatItStartedHoldsItsOutput) {
  // A program that leaves another running with its output (and error output) inherited: the
  // output never ends while that one lives, but the program itself is done.
  const std::pair<const char*, bool> cases[] = {
      {"sleep 60 & echo $!; echo DONE", true},          // in its process group: ended with it
      {"setsid sleep 60 & echo $!; echo DONE", false},  // out of reach: merely no longer read
  };
  for (const auto& [script, ended_with_it] : cases) {
    auto child = shell(script);
    std::vector<std::string> lines;
    EXPECT_TRUE(
        child->read_lines([&](std::string_view line) { lines.emplace_back(line); }, ChildProcess::Clock::now() + 30s))
        << script;
    EXPECT_EQ(child->wait().value(), 0) << script;
    ASSERT_EQ(lines.size(), 2u) << script;
    EXPECT_EQ(lines[1], "DONE");
    const pid_t left = std::stoi(lines[0]);
    if (ended_with_it) {
      for (int i = 0; i < 1000 && !process_gone(left); ++i) std::this_thread::sleep_for(10ms);
      EXPECT_TRUE(process_gone(left)) << script;
    } else {
      ::kill(left, SIGKILL);
    }
  }
}

TEST(ChildProcessTest, SkipsAnOutputLineTooLongToKeep) {
  // An endless line must not grow the host's memory without bound; the lines around it count.
  const std::string too_long = std::to_string(ChildProcess::max_line_bytes + 1000);
  auto child = shell("echo before; head -c " + too_long + " /dev/zero | tr '\\0' x; printf '\\nDONE {}\\n'");
  std::vector<std::string> lines;
  std::size_t longest = 0;
  EXPECT_TRUE(child->read_lines([&](std::string_view line) {
    longest = std::max(longest, line.size());
    lines.emplace_back(line.substr(0, 20));
  }));
  EXPECT_EQ(child->wait().value(), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"before", "DONE {}"}));
  EXPECT_LE(longest, ChildProcess::max_line_bytes);
}

TEST(ChildProcessTest, NoChildOutlivesTheProgramsEnd) {
  auto first = shell("sleep 60");
  auto second = shell("sleep 60");
  end_child_processes();
  EXPECT_EQ(first->wait().value(), 128 + SIGKILL);
  EXPECT_EQ(second->wait().value(), 128 + SIGKILL);
  EXPECT_TRUE(process_gone(first->pid()));
}

TEST(ChildProcessTest, EndsARunningChildWhenDropped) {
  pid_t pid;
  {
    auto child = shell("sleep 60");
    pid = child->pid();
  }
  EXPECT_TRUE(process_gone(pid));
}

}  // namespace
}  // namespace wavelorn::platform
