#pragma once
// Outside programs started by the host (the AI tools). A program is started from an argument
// vector, never through a shell; its standard output is read line by line and its standard error
// is drained on a thread of its own, so that a chatty program can never block on a full pipe.
// Every child is known to a process-wide registry, so that none outlives the program.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.h"

namespace wavelorn::platform {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // The longest output line handed on. The tools' lines are short, their longest a DONE result
  // of some kilobytes; a line beyond this is skipped whole, so that a program printing without
  // end cannot make the host's memory grow without end.
  static constexpr std::size_t max_line_bytes = 8 * 1024 * 1024;

  // Starts `program` with `args` (not including the program itself), the host's environment
  // and working folder, standard input empty. Fails with the system's reason, for example when
  // the program does not exist or cannot be run.
  static Result<std::unique_ptr<ChildProcess>> start(const std::filesystem::path& program,
                                                     const std::vector<std::string>& args);

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Ends the program (and what it started) if it still runs, and waits for it.
  ~ChildProcess();

  // Calls `on_line` for each line of standard output, without its line break, until the program
  // ends or `deadline` passes; true when it ended. What the program left in its output is read to
  // the end, but the output is not waited on beyond that: whatever the program started and left
  // holding it is ended with the program (or, out of reach in a session of its own, unheard).
  bool read_lines(const std::function<void(std::string_view line)>& on_line,
                  std::optional<Clock::time_point> deadline = std::nullopt);

  // Waits for the program to end: its exit status, or 128 + the signal that ended it.
  Result<int> wait();

  // Ends the program and everything it started, at once.
  void kill();

  // Standard error so far (its last part when the program wrote very much); complete once
  // wait() has returned.
  std::string error_output() const;

  pid_t pid() const { return pid_; }

 private:
  ChildProcess(int out_fd, int err_fd, int stop_fd);
  void drain_error_output(int err_fd);
  bool has_ended() const;
  // Hands on the complete lines in `chunk`, keeping the last unfinished one.
  void take_output(std::string_view chunk, const std::function<void(std::string_view line)>& on_line);
  void stop_reading_error_output();

  pid_t pid_ = -1;
  int ended_fd_ = -1;  // readable once the program has ended (a pidfd); -1 where there is none
  int out_fd_;
  int stop_fd_;            // an eventfd that tells the error reader to take what is there and stop
  std::string pending_;    // a started line not yet ended by a line break
  bool skipping_ = false;  // the started line is too long and is being skipped
  std::optional<Result<int>> exit_;
  mutable std::mutex error_mutex_;
  std::string error_output_;
  std::thread error_reader_;
};

// Ends every child process that is still running. Called on the way out of the program, which
// ends without unwinding.
void end_child_processes();

}  // namespace wavelorn::platform
