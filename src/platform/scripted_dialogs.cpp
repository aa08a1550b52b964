/*
 * Plays back scripted answers to dialogs. load checks the script's shape, and then each dialog
 * method describes itself as JSON and passes it to answer, which logs it, matches it with the next
 * step and moves on. The methods then check that the answer has the type their dialog needs.
 */
#include "platform/scripted_dialogs.h"

#include <fstream>
#include <sstream>

namespace wavelorn::platform {

using Json = wavelorn::Json;

namespace {

// What a file picker showed, as the script log records it: the dialog first.
Json file_picker_json(std::string_view dialog, const FileFilter& filter) {
  return {{"dialog", dialog}, {"filterName", filter.name}, {"extensions", filter.extensions}};
}

}  // namespace

Result<std::unique_ptr<ScriptedDialogs>> ScriptedDialogs::load(const std::filesystem::path& script) {
  std::ifstream file(script);
  if (!file) return fail("Could not read the dialog script " + script.string());
  std::stringstream text;
  text << file.rdbuf();
  const Json steps = Json::parse(text.str(), nullptr, false);
  if (!steps.is_array()) return fail("The dialog script " + script.string() + " is not a JSON list");
  // Checking every step up front lets answer read the "dialog" name as a string without testing it
  // again.
  for (const auto& step : steps) {
    if (!step.is_object() || !step.contains("dialog") || !step["dialog"].is_string()) {
      return fail("Every step of the dialog script needs a \"dialog\" name: " + step.dump());
    }
  }
  // The constructor is private, so make_unique can't reach it. A script "a.json" gets the log
  // "a.json.shown".
  return std::unique_ptr<ScriptedDialogs>(
      new ScriptedDialogs(steps.get<std::vector<Json>>(), script.string() + ".shown"));
}

Result<Json> ScriptedDialogs::answer(const Json& shown) {
  // One lock covers both the log and next_, so the logged order is the order in which steps are
  // tried.
  std::lock_guard lock(mutex_);
  // Logging comes before matching, so an unexpected dialog is recorded too. Invalid UTF-8 is
  // replaced, where a strict dump would throw.
  std::ofstream(shown_log_, std::ios::app) << shown.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  const std::string dialog = shown["dialog"];
  if (next_ == steps_.size()) return fail("The dialog script has no answer left for " + dialog);
  const Json& step = steps_[next_];
  // A mismatch leaves next_ alone, so the same step is still expected by the next dialog.
  if (step["dialog"] != dialog) {
    return fail("The dialog script expected " + step["dialog"].get<std::string>() + ", not " + dialog);
  }
  ++next_;
  // A step without an answer gives null: a notice accepts that, a picker takes it as cancelled,
  // and a question fails on it.
  return step.value("answer", Json());
}

PickedPath ScriptedDialogs::picked(const Json& shown) {
  auto given = answer(shown);
  if (!given) return std::move(given).take_error();
  if (given->is_null()) return std::optional<std::string>();
  if (!given->is_string()) return fail("The dialog script answers a picker with a path or null");
  return std::optional<std::string>(given->get<std::string>());
}

Status ScriptedDialogs::notice(const std::string& message) {
  auto given = answer({{"dialog", "notice"}, {"message", message}});
  if (!given) return std::move(given).take_error();
  return ok_status();
}

Result<bool> ScriptedDialogs::question(const std::string& message) {
  auto given = answer({{"dialog", "question"}, {"message", message}});
  if (!given) return std::move(given).take_error();
  if (!given->is_boolean()) return fail("The dialog script answers a question with true or false");
  return given->get<bool>();
}

PickedPath ScriptedDialogs::pick_folder(const std::string& title) {
  return picked({{"dialog", "pick_folder"}, {"title", title}});
}

PickedPath ScriptedDialogs::pick_open_file(const FileFilter& filter) {
  return picked(file_picker_json("pick_open_file", filter));
}

PickedPath ScriptedDialogs::pick_save_path(const std::string& suggested, const FileFilter& filter) {
  Json shown = file_picker_json("pick_save_path", filter);
  shown["suggested"] = suggested;
  return picked(shown);
}

}  // namespace wavelorn::platform
