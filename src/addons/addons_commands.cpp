#include "addons/addons_commands.h"

namespace wavelorn::addons {

using bridge::Answer;
using bridge::Json;
using bridge::Request;
using bridge::RunOn;

void add_addons_commands(bridge::CommandTable& table, Addons& addons) {
  table.add("addons_install", RunOn::window_thread, [&addons](const Request& request) -> Result<Answer> {
    auto kind = request.text_arg("kind");
    if (!kind) return std::move(kind).take_error();
    if (auto started = addons.install(*kind); !started) return std::move(started).take_error();
    return Json(nullptr);
  });

  // Deleting gigabytes takes a while: nothing else runs meanwhile, but the window stays responsive.
  table.add("addons_remove", RunOn::alone, [&addons](const Request&) -> Result<Answer> {
    auto freed = addons.remove();
    if (!freed) return std::move(freed).take_error();
    return Json(*freed);
  });
}

}  // namespace wavelorn::addons
