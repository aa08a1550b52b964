#pragma once
// A tool's positive status, remembered for the rest of the run so that the check (seconds of
// Python start-up) runs once. Negative answers are never remembered: the user may fix the cause.

#include <mutex>
#include "core/json.h"
#include <optional>

namespace wavelorn::python_tools {

class RememberedStatus {
 public:
  std::optional<Json> get() const {
    std::lock_guard lock(mutex_);
    return status_;
  }
  void remember(Json status) {
    std::lock_guard lock(mutex_);
    status_ = std::move(status);
  }
  // After an add-on was installed or removed, the next request checks again.
  void forget() {
    std::lock_guard lock(mutex_);
    status_.reset();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Json> status_;
};

}  // namespace wavelorn::python_tools
