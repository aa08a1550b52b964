#pragma once
// A tool's status answer, as the page receives it: `available`, and when not, a `reason` and
// perhaps the `installable` add-on; when available, the keys of the tool's check answer.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace wavelorn::python_tools {

inline bool is_available(const Json& status) {
  const auto available = status.find("available");
  return available != status.end() && available->is_boolean() && available->get<bool>();
}

// The status's `reason` text, or `fallback` when it gives none.
inline std::string reason_of(const Json& status, std::string_view fallback) {
  const auto reason = status.find("reason");
  return reason != status.end() && reason->is_string() ? reason->get<std::string>() : std::string(fallback);
}

// A positive status, remembered for the rest of the run so that the check (seconds of Python
// start-up) runs once. Negative answers are never remembered: the user may fix the cause.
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
