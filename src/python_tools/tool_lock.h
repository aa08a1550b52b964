#pragma once
// The one lock every AI tool run holds from its start to its end, so that only one tool works at
// a time. Runs get it in the order they took their place in line: a separation takes its place
// when it is asked for, not when a pool thread gets to it, so jobs run in the order they came.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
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

  // A place in line. A place given up without waiting (a run that never started) lets the
  // runs behind it through.
  class Place {
   public:
    Place(Place&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)), ticket_(other.ticket_) {}
    Place& operator=(Place&&) = delete;
    ~Place() {
      if (lock_) lock_->give_up(ticket_);
    }
    // Waits until every run with an earlier place has finished.
    Hold wait_turn() &&;

   private:
    friend class ToolLock;
    Place(ToolLock* lock, std::uint64_t ticket) : lock_(lock), ticket_(ticket) {}
    ToolLock* lock_;
    std::uint64_t ticket_;
  };

  ToolLock() = default;
  ToolLock(const ToolLock&) = delete;
  ToolLock& operator=(const ToolLock&) = delete;

  Place take_place();
  // Takes a place and waits for its turn.
  Hold acquire() { return take_place().wait_turn(); }
  // The lock only when no run holds it or waits for it.
  std::optional<Hold> try_acquire();

 private:
  void release();
  void give_up(std::uint64_t ticket);
  void advance_locked();

  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
  std::set<std::uint64_t> given_up_;
};

}  // namespace wavelorn::python_tools
