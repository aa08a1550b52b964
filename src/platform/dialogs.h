#pragma once
// Native dialogs. Every call comes from a worker thread and waits for the user's answer while
// the window thread goes on.

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace wavelorn::platform {

// One file-type filter of a file picker: its shown name and the extensions it admits, written
// without the dot ("kalvoren", "mp3"); letter case does not matter.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// A picker's answer: the chosen path, or nothing when the user cancelled.
using PickedPath = Result<std::optional<std::string>>;

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message box with an OK button.
  virtual Status notice(const std::string& message) = 0;
  // A message box with OK and Cancel: true only for OK.
  virtual Result<bool> question(const std::string& message) = 0;

  // Picks an existing folder.
  virtual PickedPath pick_folder(const std::string& title) = 0;
  // Picks an existing file that the filter admits.
  virtual PickedPath pick_open_file(const FileFilter& filter) = 0;
  // Picks a path to save to, the name field filled with `suggested`. Creates no file.
  virtual PickedPath pick_save_path(const std::string& suggested, const FileFilter& filter) = 0;
};

// Stands in where there is no display to show dialogs on (browser mode on a headless machine).
class NoDisplayDialogs final : public Dialogs {
 public:
  Status notice(const std::string&) override { return unavailable(); }
  Result<bool> question(const std::string&) override { return unavailable(); }
  PickedPath pick_folder(const std::string&) override { return unavailable(); }
  PickedPath pick_open_file(const FileFilter&) override { return unavailable(); }
  PickedPath pick_save_path(const std::string&, const FileFilter&) override { return unavailable(); }

 private:
  static Error unavailable() { return fail("Wavelorn has no display to show this dialog on"); }
};

}  // namespace wavelorn::platform
