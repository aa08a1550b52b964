#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/dialogs.h"

namespace wavelorn::platform {

// Message boxes and file pickers with GTK, shown on the window thread while the calling worker
// waits. Anything but the accepting button (Cancel, Escape, the close button) counts as cancel.
class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkWindow* parent) : parent_(parent) {}

  Status notice(const std::string& message) override;
  Result<bool> question(const std::string& message) override;
  PickedPath pick_folder(const std::string& title) override;
  PickedPath pick_open_file(const FileFilter& filter) override;
  PickedPath pick_save_path(const std::string& suggested, const FileFilter& filter) override;

 private:
  GtkResponseType show_message_box(GtkMessageType type, GtkButtonsType buttons, const std::string& message);
  // `prepare` runs on the window thread before the picker is shown.
  PickedPath pick(GtkFileChooserAction action, const std::string& title, const char* accept_label,
                  const std::function<void(GtkFileChooser*)>& prepare);

  GtkWindow* parent_;
};

}  // namespace wavelorn::platform
