#pragma once
// Starts the program under test with its standard output and error captured in one stream,
// for the window tests.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::testing {

class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env);
  ~ChildProcess();  // kills the child if it still runs

  pid_t pid() const { return pid_; }
  // Reads the output until `needle` appears (`times` times in all) or the time is up.
  bool wait_for_output(const std::string& needle, std::chrono::seconds limit, std::size_t times = 1);
  // The exit status, or nothing if the child is still running after `limit`.
  std::optional<int> wait_for_exit(std::chrono::seconds limit);
  const std::string& output() const { return err_; }

 private:
  // Reads one chunk of output that arrives within `wait`; false when none did.
  bool read_available(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int err_fd_ = -1;
  std::string err_;
  std::optional<int> status_;
};

}  // namespace wavelorn::testing
