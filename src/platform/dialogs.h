#pragma once
// Native dialogs. Every call comes from a worker thread and waits for the user's answer while
// the window thread goes on.

#include <string>

#include "core/result.h"

namespace wavelorn::platform {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message box with an OK button.
  virtual Status notice(const std::string& message) = 0;
  // A message box with OK and Cancel: true only for OK.
  virtual Result<bool> question(const std::string& message) = 0;
};

// Stands in where there is no display to show dialogs on (browser mode on a headless machine).
class NoDisplayDialogs final : public Dialogs {
 public:
  Status notice(const std::string&) override { return unavailable(); }
  Result<bool> question(const std::string&) override { return unavailable(); }

 private:
  static Error unavailable() { return fail("Wavelorn has no display to show this dialog on"); }
};

}  // namespace wavelorn::platform
