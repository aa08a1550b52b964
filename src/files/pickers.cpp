/*
 * Checks a request's arguments, shows the matching dialog and turns its outcome into the page's
 * answer. Arguments are read before the dialog is called, so a malformed request fails without one
 * appearing. All three pickers finish in answer, which keeps a failure apart from a dialog that
 * gave no path.
 */
#include "files/pickers.h"

#include <algorithm>

namespace wavelorn::files {

using bridge::Answer;
using bridge::Json;
using bridge::Request;

namespace {

constexpr const char* default_folder_title = "Choose a music folder";

Result<std::vector<std::string>> text_list_arg(const Request& request, const std::string& key) {
  const Json* args = request.args();
  // Absent arguments, arguments that are not an object and a missing key all end as a null
  // pointer, so one test below covers them.
  const Json* list = args && args->is_object() && args->contains(key) ? &args->at(key) : nullptr;
  // An empty list passes, since all_of holds for no items; a single item that is not a string
  // refuses the whole list.
  if (!list || !list->is_array() ||
      !std::all_of(list->begin(), list->end(), [](const Json& item) { return item.is_string(); })) {
    return fail("missing list of texts \"" + key + "\"");
  }
  return list->get<std::vector<std::string>>();
}

Result<platform::FileFilter> filter_arg(const Request& request) {
  auto name = request.text_arg("filterName");
  if (!name) return std::move(name).take_error();
  auto extensions = text_list_arg(request, "extensions");
  if (!extensions) return std::move(extensions).take_error();
  return platform::FileFilter{std::move(*name), std::move(*extensions)};
}

Result<Answer> answer(platform::PickedPath picked) {
  if (!picked) return std::move(picked).take_error();
  // Two layers: the result has succeeded by here, and the optional inside may still be empty,
  // which is answered as null and not as an error.
  return *picked ? Json(**picked) : Json(nullptr);
}

}  // namespace

Result<Answer> pick_folder(platform::Dialogs& dialogs, const Request& request) {
  return answer(dialogs.pick_folder(request.optional_text_arg("title").value_or(default_folder_title)));
}

Result<Answer> pick_open_file(platform::Dialogs& dialogs, const Request& request) {
  auto filter = filter_arg(request);
  if (!filter) return std::move(filter).take_error();
  return answer(dialogs.pick_open_file(*filter));
}

Result<Answer> pick_save_path(platform::Dialogs& dialogs, const Request& request) {
  auto suggested = request.text_arg("suggested");
  if (!suggested) return std::move(suggested).take_error();
  auto filter = filter_arg(request);
  if (!filter) return std::move(filter).take_error();
  return answer(dialogs.pick_save_path(*suggested, *filter));
}

}  // namespace wavelorn::files
