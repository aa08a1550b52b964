#pragma once

#include <gtk/gtk.h>

#include "platform/dialogs.h"

namespace wavelorn::platform {

// Message boxes with GTK, shown on the window thread while the calling worker waits.
class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkWindow* parent) : parent_(parent) {}

  Status notice(const std::string& message) override;
  Result<bool> question(const std::string& message) override;

 private:
  GtkResponseType show_message_box(GtkMessageType type, GtkButtonsType buttons, const std::string& message);

  GtkWindow* parent_;
};

}  // namespace wavelorn::platform
