#include "python_tools/tool_lock.h"

namespace wavelorn::python_tools {

ToolLock::Hold ToolLock::acquire() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  turn_.wait(lock, [&] { return serving_ == ticket; });
  return Hold(this);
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
    ++serving_;
  }
  turn_.notify_all();
}

}  // namespace wavelorn::python_tools
