/*
 * Binds the file functions to command names. A handler takes its arguments from the request, calls
 * the function behind the command and turns the result into an answer, or passes the failure on as
 * the command's error. Pickers and the reading, writing, listing and copying of files run on a
 * worker, as they can take long or wait for the user. The commands on the window thread hold it
 * until they return.
 */
#include "files/file_commands.h"

#include <memory>

#include "app/folders.h"
#include "files/copy_into.h"
#include "files/file_info.h"
#include "files/file_reading.h"
#include "files/links.h"
#include "files/media_path.h"
#include "files/pickers.h"
#include "files/reveal_in_folder.h"
#include "files/save_file.h"
#include "files/scan_folder.h"
#include "files/shipped_texts.h"
#include "files/stem_by_path.h"
#include "platform/known_folders.h"

namespace wavelorn::files {

using bridge::Answer;
using bridge::Json;
using bridge::Request;
using bridge::RunOn;

namespace {

// Adapts a command that takes one text argument.
template <class Command>
bridge::Handler with_text_arg(const char* key, Command command) {
  // `key` is kept as a bare pointer, so it must outlive the handler; the callers here pass string
  // literals. When text_arg fails, its error is the answer and `command` does not run.
  return [key, command](const Request& request) -> Result<Answer> {
    auto text = request.text_arg(key);
    if (!text) return std::move(text).take_error();
    return command(*text);
  };
}

// A Status has no value to send on success, so the page gets null.
Result<Answer> null_or_failure(Status status) {
  if (!status) return std::move(status).take_error();
  return Json(nullptr);
}

}  // namespace

void add_file_commands(bridge::CommandTable& table, FileCommandContext context) {
  // The three picker handlers share this one function object and call it at each request, so a
  // picker uses the dialogs current at that time.
  auto dialogs = std::make_shared<std::function<platform::Dialogs&()>>(std::move(context.dialogs));

  table.add("pick_folder", RunOn::worker, [dialogs](const Request& r) { return pick_folder((*dialogs)(), r); });
  table.add("pick_open_file", RunOn::worker, [dialogs](const Request& r) { return pick_open_file((*dialogs)(), r); });
  table.add("pick_save_path", RunOn::worker, [dialogs](const Request& r) { return pick_save_path((*dialogs)(), r); });

  table.add("scan_folder", RunOn::worker, with_text_arg("path", [](const std::string& path) -> Result<Answer> {
              auto listed = scan_folder(path);
              if (!listed) return std::move(listed).take_error();
              return listing_json(*listed);
            }));
  table.add("read_file", RunOn::worker,
            with_text_arg("path", [](const std::string& path) { return bridge::as_answer(read_file(path)); }));
  table.add("read_text", RunOn::worker,
            with_text_arg("path", [](const std::string& path) { return bridge::as_answer(read_text(path)); }));
  // The body is the file's contents, so the path has to come in a header, and the size limit is
  // max_page_bytes instead of the default for named arguments.
  table.add(
      "save_file", RunOn::worker,
      [](const Request& request) -> Result<Answer> {
        const bridge::RawBody* body = request.raw();
        if (!body) return fail("expected file data");
        const auto path = request.header("path");
        // An absent and an empty path are refused alike, before save_file is called.
        if (!path || path->empty()) return fail("no file name given");
        return null_or_failure(save_file(*path, body->bytes));
      },
      bridge::max_page_bytes);
  table.add("file_info", RunOn::worker, with_text_arg("path", [](const std::string& path) -> Result<Answer> {
              const auto facts = file_info(path);
              // Having no facts is an answer, not a failure: the page gets null.
              return facts ? facts_json(*facts) : Json(nullptr);
            }));
  table.add("copy_into", RunOn::worker, [](const Request& request) -> Result<Answer> {
    // `from` is checked first, so when both arguments are missing the error is about `from`.
    auto from = request.text_arg("from");
    if (!from) return std::move(from).take_error();
    auto dir = request.text_arg("dir");
    if (!dir) return std::move(dir).take_error();
    return bridge::as_answer(copy_into(*from, *dir));
  });
  table.add("reveal_in_folder", RunOn::window_thread,
            with_text_arg("path", [](const std::string& path) { return null_or_failure(reveal_in_folder(path)); }));
  table.add("resource_text", RunOn::window_thread, with_text_arg("name", [](const std::string& name) {
              return bridge::as_answer(resource_text(platform::program_folder(), name));
            }));
  table.add("open_link", RunOn::window_thread,
            with_text_arg("which", [](const std::string& which) { return null_or_failure(open_link(which)); }));
  table.add("media_path", RunOn::window_thread, [](const Request& request) -> Result<Answer> {
    auto name = request.text_arg("name");
    if (!name) return std::move(name).take_error();
    // `kind` may be left out and is then passed as an empty text, whereas a missing `name` fails
    // the command.
    return bridge::as_answer(media_path(app::stems_root(), request.optional_text_arg("kind").value_or(""), *name));
  });
  table.add("media_release", RunOn::window_thread, with_text_arg("path", [](const std::string& path) -> Result<Answer> {
              release_media_path(app::stems_root(), path);
              return Json(nullptr);
            }));
  table.add("stem_by_path", RunOn::worker, with_text_arg("path", [](const std::string& path) {
              return bridge::as_answer(stem_by_path(app::stems_root(), path));
            }));
}

}  // namespace wavelorn::files
