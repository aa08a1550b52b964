#pragma once
// Dialogs answered from a script instead of by a person, for end-to-end tests. The program
// uses them only when started with --test-dialogs FILE; nothing the page sends can choose them.
//
// FILE holds a JSON list of the dialogs expected, in order, each with its answer:
//   [{"dialog": "pick_open_file", "answer": "/tmp/set.kalvoren"},
//    {"dialog": "pick_folder", "answer": null},        (the user cancels)
//    {"dialog": "question", "answer": true},
//    {"dialog": "notice"}]
// Every dialog shown is appended to FILE.shown as one JSON line: its kind and what it was shown
// with. A dialog that the script does not expect next fails with a message saying so.

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "core/json.h"
#include "platform/dialogs.h"

namespace wavelorn::platform {

class ScriptedDialogs final : public Dialogs {
 public:
  static Result<std::unique_ptr<ScriptedDialogs>> load(const std::filesystem::path& script);

  Status notice(const std::string& message) override;
  Result<bool> question(const std::string& message) override;
  PickedPath pick_folder(const std::string& title) override;
  PickedPath pick_open_file(const FileFilter& filter) override;
  PickedPath pick_save_path(const std::string& suggested, const FileFilter& filter) override;

 private:
  ScriptedDialogs(std::vector<Json> steps, std::filesystem::path shown_log)
      : steps_(std::move(steps)), shown_log_(std::move(shown_log)) {}

  // Records the dialog and answers the script's next step for it.
  Result<Json> answer(const Json& shown);
  PickedPath picked(const Json& shown);

  std::mutex mutex_;
  std::vector<Json> steps_;
  std::size_t next_ = 0;
  std::filesystem::path shown_log_;
};

}  // namespace wavelorn::platform
