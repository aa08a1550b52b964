#pragma once
// What every AI tool service shares: where the scripts are, the one tool lock, the pool their
// runs wait on, and how long a check may take. The program makes one.

#include <chrono>
#include <filesystem>
#include <string_view>

#include "python_tools/tool_lock.h"
#include "python_tools/tool_run.h"
#include "runtime/task_pool.h"

namespace wavelorn::python_tools {

class ToolContext {
 public:
  ToolContext(std::filesystem::path scripts_folder, runtime::TaskPool& blocking,
              std::chrono::seconds check_limit = check_time_limit)
      : scripts_folder_(std::move(scripts_folder)), blocking_(blocking), check_limit_(check_limit) {}

  // A script shipped beside the program (the scripts folder is the program folder).
  std::filesystem::path script(std::string_view name) const { return scripts_folder_ / name; }
  runtime::TaskPool& blocking() const { return blocking_; }
  std::chrono::seconds check_limit() const { return check_limit_; }
  ToolLock& lock() { return lock_; }

 private:
  std::filesystem::path scripts_folder_;
  runtime::TaskPool& blocking_;
  std::chrono::seconds check_limit_;
  ToolLock lock_;
};

}  // namespace wavelorn::python_tools
