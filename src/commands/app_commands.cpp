/*
 * Registers the handlers for the version, the startup file, the window's close and the message
 * boxes. The handlers that need the context share one heap copy of it, which outlives this call
 * and goes with the last of them.
 */
#include "commands/app_commands.h"

#include <memory>

#include "app/constants.h"

namespace wavelorn::commands {

using bridge::Answer;
using bridge::Json;
using bridge::Request;
using bridge::RunOn;

void add_app_commands(bridge::CommandTable& table, AppCommandContext context) {
  auto shared = std::make_shared<AppCommandContext>(std::move(context));

  table.add("app_version", RunOn::window_thread,
            [](const Request&) -> Result<Answer> { return Json(std::string(app::version)); });

  table.add("startup_file", RunOn::window_thread, [shared](const Request&) -> Result<Answer> {
    // Null tells the page that there is no startup file.
    return shared->startup_file ? Json(*shared->startup_file) : Json(nullptr);
  });

  table.add("destroy_window", RunOn::window_thread, [shared](const Request&) -> Result<Answer> {
    shared->destroy_window();
    return Json(nullptr);
  });

  table.add("message_notice", RunOn::worker, [shared](const Request& request) -> Result<Answer> {
    auto message = request.text_arg("message");
    if (!message) return std::move(message).take_error();
    // The dialogs are asked for at each request, not at registration, so the current ones are
    // used.
    if (auto shown = shared->dialogs().notice(*message); !shown) return std::move(shown).take_error();
    return Json(nullptr);
  });

  table.add("message_question", RunOn::worker, [shared](const Request& request) -> Result<Answer> {
    auto message = request.text_arg("message");
    if (!message) return std::move(message).take_error();
    auto answer = shared->dialogs().question(*message);
    // This tests for failure only; the answer itself goes to the page whatever its value.
    if (!answer) return std::move(answer).take_error();
    return Json(*answer);
  });
}

}  // namespace wavelorn::commands
