/*
 * Puts up message boxes and file choosers for worker threads and hands the user's answer back as
 * an ordinary return value. A call makes a promise, posts the building of the dialog to the window
 * thread and blocks on the future until the response handler fills the promise. The public pickers
 * differ only in the action, the labels and a callback that sets up the chooser before it is
 * shown. Since the window thread has to deliver the response, calling these methods on that thread
 * would deadlock.
 */
#include "platform/linux/gtk_dialogs.h"

#include <filesystem>
#include <future>
#include <string>

#include "app/constants.h"
#include "platform/window_thread.h"

namespace wavelorn::platform {

namespace {

using OnResponse = std::function<void(GtkDialog*, GtkResponseType)>;

// Shows a dialog made on the window thread; `on_response` runs once with the user's answer,
// then the dialog goes away.
void show_until_response(GtkWidget* dialog, OnResponse on_response) {
  // The handler outlives this call, so it is kept on the heap and freed by the closure's destroy
  // notify when the signal is disconnected, at the latest with the dialog.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* shown, gint response, gpointer data) {
        (*static_cast<OnResponse*>(data))(shown, static_cast<GtkResponseType>(response));
        // Comes after the handler, which may still read the chosen file from the dialog.
        gtk_widget_destroy(GTK_WIDGET(shown));
      }),
      new OnResponse(std::move(on_response)), +[](gpointer data, GClosure*) { delete static_cast<OnResponse*>(data); },
      GConnectFlags(0));
  gtk_widget_show(dialog);
}

// GTK 3's patterns are case-sensitive: "mp3" becomes "*.[mM][pP]3". Pattern characters in an
// extension stand for themselves as nearly as a pattern can say it: any one character.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      // ASCII letter cases differ only in bit 0x20: setting it gives the lower case, clearing it
      // the upper. So "a*1" becomes "*.[aA]?1".
      pattern += {'[', static_cast<char>(c | 0x20), static_cast<char>(c & ~0x20), ']'};
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '?';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

void add_filter(GtkFileChooser* chooser, const FileFilter& wanted) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, wanted.name.c_str());
  for (const auto& extension : wanted.extensions)
    gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
  // The new filter's reference is floating; the chooser takes it over here, so there is nothing to
  // unref.
  gtk_file_chooser_add_filter(chooser, filter);
}

}  // namespace

GtkResponseType GtkDialogs::show_message_box(GtkMessageType type, GtkButtonsType buttons, const std::string& message) {
  std::promise<GtkResponseType> answer;
  auto answered = answer.get_future();
  // `answer` can be captured by reference because this frame stays blocked until the handler has
  // set it.
  post_to_window_thread([this, type, buttons, message, &answer] {
    GtkWidget* box =
        gtk_message_dialog_new(parent_, GTK_DIALOG_DESTROY_WITH_PARENT, type, buttons, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), std::string(app::product_name).c_str());
    show_until_response(box, [&answer](GtkDialog*, GtkResponseType response) { answer.set_value(response); });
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

PickedPath GtkDialogs::pick(GtkFileChooserAction action, const std::string& title, const char* accept_label,
                            const std::function<void(GtkFileChooser*)>& prepare) {
  std::promise<std::optional<std::string>> answer;
  auto answered = answer.get_future();
  post_to_window_thread([&] {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(title.c_str(), parent_, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                     accept_label, GTK_RESPONSE_ACCEPT, nullptr);
    // Without a parent there is no window to block, so the chooser is then not modal.
    gtk_window_set_modal(GTK_WINDOW(chooser), parent_ != nullptr);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(chooser), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    prepare(GTK_FILE_CHOOSER(chooser));
    show_until_response(chooser, [&answer](GtkDialog* shown, GtkResponseType response) {
      std::optional<std::string> path;
      if (response == GTK_RESPONSE_ACCEPT) {
        // The returned string is ours to free. A null one leaves `path` empty, which the caller
        // sees just like a cancel.
        if (char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(shown))) {
          path = chosen;
          g_free(chosen);
        }
      }
      answer.set_value(std::move(path));
    });
  });
  return answered.get();
}

PickedPath GtkDialogs::pick_folder(const std::string& title) {
  return pick(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, title, "_Choose", [](GtkFileChooser*) {});
}

PickedPath GtkDialogs::pick_open_file(const FileFilter& filter) {
  return pick(GTK_FILE_CHOOSER_ACTION_OPEN, "Open", "_Open",
              [&filter](GtkFileChooser* chooser) { add_filter(chooser, filter); });
}

PickedPath GtkDialogs::pick_save_path(const std::string& suggested, const FileFilter& filter) {
  return pick(GTK_FILE_CHOOSER_ACTION_SAVE, "Save", "_Save", [&](GtkFileChooser* chooser) {
    add_filter(chooser, filter);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // A suggestion may carry a folder: start there when it exists.
    const std::filesystem::path suggestion(suggested);
    // With an error code, a folder that can't be examined counts as missing instead of throwing on
    // the window thread.
    std::error_code ec;
    if (suggestion.has_parent_path() && std::filesystem::is_directory(suggestion.parent_path(), ec)) {
      gtk_file_chooser_set_current_folder(chooser, suggestion.parent_path().c_str());
    }
    // Only the last component goes in the name field: "/tmp/mix.wav" gives "mix.wav", whether or
    // not the folder was found.
    gtk_file_chooser_set_current_name(chooser, suggestion.filename().c_str());
  });
}

}  // namespace wavelorn::platform
