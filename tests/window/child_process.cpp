/*
 * Runs a program with its standard output and error joined in one pipe and gathers what it writes
 * in err_. The constructor spawns it, and both waiting methods pull chunks from the pipe through
 * read_available. Nothing reads in the background, so output() grows only during those waits.
 * status_ stays empty until wait_for_exit reaps the child, and the destructor goes by it.
 */
#include "window/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace wavelorn::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);

  // The extra variables replace inherited ones of the same name.
  const auto overridden = [&](std::string_view entry) {
    // The name keeps its '=', so an extra "HOME=/tmp" replaces "HOME=/root" but leaves
    // "HOMEPAGE=x" alone.
    const auto name = entry.substr(0, entry.find('=') + 1);
    for (const auto& e : extra_env) {
      if (e.compare(0, name.size(), name) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> env_strings(extra_env);
  for (char** e = environ; *e; ++e) {
    if (!overridden(*e)) env_strings.emplace_back(*e);
  }
  std::vector<char*> env_ptrs;
  // Pointers are taken only once env_strings is complete, since growing it could move the strings.
  for (auto& e : env_strings) env_ptrs.push_back(e.data());
  env_ptrs.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> arg_ptrs;
  for (auto& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);

  const int rc = posix_spawn(&pid_, arg_ptrs[0], &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, the pipe can reach its end once the child's copies are
  // gone.
  close(pipe_fds[1]);
  err_fd_ = pipe_fds[0];
  if (rc != 0) throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));
}

ChildProcess::~ChildProcess() {
  if (!status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(err_fd_);
}

bool ChildProcess::read_available(std::chrono::milliseconds wait) {
  pollfd p{err_fd_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(err_fd_, buffer, sizeof buffer);
  if (got <= 0) return false;
  err_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool ChildProcess::wait_for_output(const std::string& needle, std::chrono::seconds limit, std::size_t times) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto seen = [&] {
    std::size_t count = 0;
    // Counts matches without overlap in all output so far, so text read before the call counts and
    // a needle split between two chunks is still found.
    for (auto at = err_.find(needle); at != std::string::npos; at = err_.find(needle, at + needle.size())) ++count;
    return count;
  };
  while (seen() < times) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    read_available(std::chrono::milliseconds(100));
  }
  return true;
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!status_ && std::chrono::steady_clock::now() < deadline) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      // A child ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    } else {
      // Reading while waiting keeps the pipe from filling up, which would block the child in a
      // write and keep it from exiting.
      read_available(std::chrono::milliseconds(100));
    }
  }
  // Everything it wrote before it ended, not only the first chunk of it.
  while (read_available(std::chrono::milliseconds(0))) {
  }
  return status_;
}

}  // namespace wavelorn::testing
