#pragma once
// The one lock every AI tool run holds from its start to its end, so that only one tool works at
// a time. Waiting runs get it in the order they asked for it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace wavelorn::python_tools {

class ToolLock {
 public:
  // Holding the lock; releases it when destroyed.
  class Hold {
   public:
    Hold(Hold&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    Hold& operator=(Hold&&) = delete;
    ~Hold() {
      if (lock_) lock_->release();
    }

   private:
    friend class ToolLock;
    explicit Hold(ToolLock* lock) : lock_(lock) {}
    ToolLock* lock_;
  };

  ToolLock() = default;
  ToolLock(const ToolLock&) = delete;
  ToolLock& operator=(const ToolLock&) = delete;

  // Waits until every run that asked earlier has finished.
  Hold acquire();
  // The lock only when no run holds it or waits for it.
  std::optional<Hold> try_acquire();

 private:
  void release();

  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace wavelorn::python_tools
