#pragma once
// A runtime whose window thread is the test's own thread: posted tasks wait in a queue until
// the test pumps them.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "runtime/runtime.h"

namespace wavelorn::testing {

class PumpedWindowThread {
 public:
  runtime::WindowThreadPoster poster() {
    return [this](std::function<void()> task) {
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
      }
      posted_.notify_one();
    };
  }

  // Runs posted tasks until `done` holds or the time is up; true when `done` holds.
  bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return done();
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace wavelorn::testing
