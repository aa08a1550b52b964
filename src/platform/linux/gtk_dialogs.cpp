#include "platform/linux/gtk_dialogs.h"

#include <future>
#include <string>

#include "app/constants.h"
#include "platform/window_thread.h"

namespace wavelorn::platform {

GtkResponseType GtkDialogs::show_message_box(GtkMessageType type, GtkButtonsType buttons,
                                             const std::string& message) {
  std::promise<GtkResponseType> answer;
  auto answered = answer.get_future();
  post_to_window_thread([this, type, buttons, message, &answer] {
    GtkWidget* box = gtk_message_dialog_new(parent_, GTK_DIALOG_DESTROY_WITH_PARENT, type, buttons, "%s",
                                            message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), std::string(app::product_name).c_str());
    g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                       static_cast<std::promise<GtkResponseType>*>(data)->set_value(
                           static_cast<GtkResponseType>(response));
                       gtk_widget_destroy(GTK_WIDGET(dialog));
                     }),
                     &answer);
    gtk_widget_show(box);
  });
  return answered.get();
}

Status GtkDialogs::notice(const std::string& message) {
  show_message_box(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, message);
  return ok_status();
}

Result<bool> GtkDialogs::question(const std::string& message) {
  return show_message_box(GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, message) == GTK_RESPONSE_OK;
}

}  // namespace wavelorn::platform
