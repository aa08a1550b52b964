#pragma once
// Whether a process has ended, for tests that check that nothing is left running.

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

namespace wavelorn::testing {

// Ended: no such process, or only its exit status left for whoever adopted it to collect.
inline bool process_gone(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto state = text.rfind(')');
  return state != std::string::npos && text.compare(state, 3, ") Z") == 0;
}

}  // namespace wavelorn::testing
