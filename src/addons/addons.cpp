#include "addons/addons.h"

#include <string>

#include "addons/addon_removal.h"
#include "app/folders.h"
#include "platform/terminal_window.h"

namespace wavelorn::addons {

namespace fs = std::filesystem;

std::optional<std::string_view> installer_file(std::string_view kind) {
  if (kind == "stems") return "Install Stem Separation.sh";
  if (kind == "voice") return "Install Voice Changer.sh";
  return std::nullopt;
}

Status Addons::install(std::string_view kind) {
  const auto file = installer_file(kind);
  if (!file) return fail("unknown add-on");
  const fs::path installer = program_folder_ / *file;
  std::error_code ec;
  if (!fs::is_regular_file(installer, ec)) {
    return fail("\"" + std::string(*file) + "\" is missing from the app's folder. Reinstalling Wavelorn puts it back.");
  }
  forget_statuses_();
  // Read by sh rather than run, so that an installer copied without its execute permission
  // still starts, and the terminal always gets the program and its file as two arguments.
  return platform::open_in_terminal({"/bin/sh", installer.string()});
}

Result<std::uint64_t> Addons::remove() {
  auto hold = lock_.try_acquire();
  if (!hold) return fail("An AI tool is still working. Try again when it has finished.");
  const Removal removal = remove_addon_entries(app::addon_folder());
  forget_statuses_();
  hold.reset();
  if (!removal.failures.empty()) {
    std::string list;
    for (const auto& failure : removal.failures) list += (list.empty() ? "" : ", ") + failure;
    return fail("Some add-on files couldn't be removed — close any add-on installer window and try again. (" + list +
                ")");
  }
  return removal.freed;
}

}  // namespace wavelorn::addons
