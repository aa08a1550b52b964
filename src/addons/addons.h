#pragma once
// The AI add-ons: starting their installers, and removing what they installed to free the space.
// The host does not watch an installer; the page learns that it worked by asking for the tool
// status again, which is why both remembered statuses are forgotten around installs and removals.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "python_tools/tool_lock.h"

namespace wavelorn::addons {

// The installer of an add-on kind ("stems" or "voice"), as it is named in the program folder.
std::optional<std::string_view> installer_file(std::string_view kind);

class Addons {
 public:
  // `forget_statuses` makes the next status request of every tool check again.
  Addons(python_tools::ToolLock& lock, std::filesystem::path program_folder, std::function<void()> forget_statuses)
      : lock_(lock), program_folder_(std::move(program_folder)), forget_statuses_(std::move(forget_statuses)) {}

  // Starts the kind's installer in a terminal window of its own, without waiting for it.
  Status install(std::string_view kind);
  // Removes the add-on entries while no AI tool runs or waits; answers the bytes freed.
  Result<std::uint64_t> remove();

 private:
  python_tools::ToolLock& lock_;
  std::filesystem::path program_folder_;
  std::function<void()> forget_statuses_;
};

}  // namespace wavelorn::addons
