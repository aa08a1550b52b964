#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <thread>

#include "runtime/task_pool.h"

namespace wavelorn::runtime {

// Posts a task to the window thread (the thread that runs the event loop).
using WindowThreadPoster = std::function<void(std::function<void()>)>;

// Threads for worker commands: one per core, and never fewer than four, so that a few commands
// waiting on a picker leave room for the rest.
inline std::size_t worker_threads() { return std::max(4u, std::thread::hardware_concurrency()); }

// The threads commands run on: the window thread, a worker pool, and a pool for blocking work.
class Runtime {
 public:
  explicit Runtime(WindowThreadPoster to_window_thread)
      : to_window_thread_(std::move(to_window_thread)), workers_(worker_threads()), blocking_(64) {}

  void on_window_thread(std::function<void()> task) const { to_window_thread_(std::move(task)); }
  TaskPool& workers() { return workers_; }
  TaskPool& blocking() { return blocking_; }

 private:
  WindowThreadPoster to_window_thread_;
  TaskPool workers_;
  TaskPool blocking_;
};

}  // namespace wavelorn::runtime
