#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace wavelorn::runtime {

// A pool of threads that grows on demand up to a limit. Used twice: a small pool for worker
// commands, and a large one for work that waits on a child process, so that long waits never
// starve the worker commands.
class TaskPool {
 public:
  explicit TaskPool(std::size_t max_threads);
  ~TaskPool();  // runs what is queued, then joins
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Runs `task` on a pool thread. An exception it lets out is reported on standard error.
  void post(std::function<void()> task);

 private:
  void run();
  static void run_guarded(const std::function<void()>& task);

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace wavelorn::runtime
