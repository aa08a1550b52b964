/*
 * Serves runs in ticket order: take_place draws next_ticket_, and wait_turn sleeps until serving_
 * reaches that number. The two counters are equal when the lock is free. Releasing a Hold or
 * giving up a Place lets the line move past it.
 */
#include "python_tools/tool_lock.h"

namespace wavelorn::python_tools {

ToolLock::Place ToolLock::take_place() {
  std::lock_guard lock(mutex_);
  return Place(this, next_ticket_++);
}

ToolLock::Hold ToolLock::Place::wait_turn() && {
  // The place is used up here, so its destructor does not give up the ticket that the Hold now
  // stands for.
  ToolLock* owner = std::exchange(lock_, nullptr);
  std::unique_lock lock(owner->mutex_);
  owner->turn_.wait(lock, [&] { return owner->serving_ == ticket_; });
  return Hold(owner);
}

std::optional<ToolLock::Hold> ToolLock::try_acquire() {
  std::lock_guard lock(mutex_);
  if (next_ticket_ != serving_) return std::nullopt;
  ++next_ticket_;
  return Hold(this);
}

void ToolLock::release() {
  {
    std::lock_guard lock(mutex_);
    advance_locked();
  }
  turn_.notify_all();
}

void ToolLock::give_up(std::uint64_t ticket) {
  {
    std::lock_guard lock(mutex_);
    if (ticket != serving_) {
      given_up_.insert(ticket);
      return;
    }
    advance_locked();
  }
  turn_.notify_all();
}

void ToolLock::advance_locked() {
  // With 3 just finished and 4 and 5 given up, serving_ lands on 6.
  ++serving_;
  while (given_up_.erase(serving_) > 0) ++serving_;
}

}  // namespace wavelorn::python_tools
