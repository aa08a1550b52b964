#include "runtime/task_pool.h"

#include <cstdio>
#include <exception>

namespace wavelorn::runtime {

TaskPool::TaskPool(std::size_t max_threads) : max_threads_(max_threads < 1 ? 1 : max_threads) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void TaskPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    if (idle_ < queue_.size() && threads_.size() < max_threads_) {
      threads_.emplace_back([this] { run(); });
    }
  }
  wake_.notify_one();
}

// A task that throws must not end the program, nor take a pool thread with it. Commands catch
// their own failures and answer them; this is for the work they leave behind.
void TaskPool::run_guarded(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Wavelorn: a background task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Wavelorn: a background task failed\n");
  }
}

void TaskPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, nothing left
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    run_guarded(task);
    lock.lock();
  }
}

}  // namespace wavelorn::runtime
