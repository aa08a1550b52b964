// The GTK pickers and message boxes on a real display: a worker asks and waits while this
// thread, the window thread, runs the event loop and answers the dialog the way a user would.

#include "platform/linux/gtk_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>

namespace wavelorn::platform {
namespace {

// The dialog of the given kind that is showing, once the window thread has made it.
GtkWidget* showing(GType kind) {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = windows; item; item = item->next) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, kind) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WIDGET(item->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Runs the event loop until the worker's answer is there, ending the dialog of `kind` with
// `response` once it shows; `inspect` sees the dialog first. A picker ignores an accept until it
// has loaded its folder, so the click is repeated until it takes, as an impatient user would.
template <class Answer>
Answer answered(std::future<Answer> asked, GType kind, GtkResponseType response,
                const std::function<void(GtkWidget*)>& inspect = {}) {
  bool inspected = false;
  for (int turn = 0; asked.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready; ++turn) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    GtkWidget* dialog = showing(kind);
    if (!dialog || !gtk_widget_get_mapped(dialog)) continue;
    if (!inspected && inspect) inspect(dialog);
    inspected = true;
    if (response != GTK_RESPONSE_ACCEPT) {
      gtk_dialog_response(GTK_DIALOG(dialog), response);
    } else if (turn % 20 == 0) {
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response)));
    }
  }
  return asked.get();
}

PickedPath picked(std::future<PickedPath> asked, GtkResponseType response,
                  const std::function<void(GtkWidget*)>& inspect = {}) {
  return answered(std::move(asked), GTK_TYPE_FILE_CHOOSER_DIALOG, response, inspect);
}

class OnADisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display to show dialogs on";
  }
  GtkDialogs dialogs_{nullptr};
};
using GtkPickers = OnADisplay;
using GtkMessageBoxes = OnADisplay;

TEST_F(GtkPickers, AnswerTheChosenPathOnlyWhenTheUserAccepts) {
  const auto folder = std::filesystem::temp_directory_path() / ("wavelorn-pickers-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const FileFilter filter{"MP3 audio", {"mp3"}};
  auto chosen = picked(
      std::async(std::launch::async, [&] { return dialogs_.pick_save_path((folder / "Mix.mp3").string(), filter); }),
      GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(chosen) << chosen.error();
  ASSERT_TRUE(chosen->has_value());
  EXPECT_EQ(std::filesystem::path(**chosen), folder / "Mix.mp3");
  std::filesystem::remove_all(folder);

  // Cancel, Escape (the dialog's delete event) and the close button all cancel.
  for (const auto response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT, GTK_RESPONSE_CLOSE}) {
    auto cancelled = picked(std::async(std::launch::async, [&] { return dialogs_.pick_folder("Choose"); }), response);
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(cancelled->has_value()) << response;
  }
}

TEST_F(GtkPickers, FilterTheGivenExtensionsInAnyLetterCase) {
  const FileFilter filter{"Projects", {"kalvoren", "k*"}};
  std::vector<std::string> admitted;
  auto chosen = picked(std::async(std::launch::async, [&] { return dialogs_.pick_open_file(filter); }),
                       GTK_RESPONSE_CANCEL, [&](GtkWidget* dialog) {
                         GtkFileFilter* shown = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
                         EXPECT_STREQ(gtk_file_filter_get_name(shown), "Projects");
                         for (const char* name : {"set.kalvoren", "SET.KALVOREN", "Set.Kalvoren", "set.kalvoren.bak",
                                                  "set.mp3", "set.k1", "set.kx"}) {
                           GtkFileFilterInfo info{};
                           info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
                           info.display_name = name;
                           if (gtk_file_filter_filter(shown, &info)) admitted.push_back(name);
                         }
                       });
  ASSERT_TRUE(chosen);
  // "k*" stands for "k" and any one character, never for "k" and anything at all.
  EXPECT_EQ(admitted, (std::vector<std::string>{"set.kalvoren", "SET.KALVOREN", "Set.Kalvoren", "set.k1", "set.kx"}));
}

TEST_F(GtkMessageBoxes, AQuestionIsYesOnlyForOk) {
  // OK, Cancel, and Escape or the close button (the dialog's delete event).
  const std::pair<GtkResponseType, bool> cases[] = {
      {GTK_RESPONSE_OK, true}, {GTK_RESPONSE_CANCEL, false}, {GTK_RESPONSE_DELETE_EVENT, false}};
  for (const auto& [response, yes] : cases) {
    std::string title, text;
    auto answer = answered(std::async(std::launch::async, [&] { return dialogs_.question("Remove the add-ons?"); }),
                           GTK_TYPE_MESSAGE_DIALOG, response, [&](GtkWidget* dialog) {
                             title = gtk_window_get_title(GTK_WINDOW(dialog));
                             gchar* shown = nullptr;
                             g_object_get(dialog, "text", &shown, nullptr);
                             text = shown ? shown : "";
                             g_free(shown);
                           });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, yes) << response;
    EXPECT_EQ(title, "Wavelorn");
    EXPECT_EQ(text, "Remove the add-ons?");
  }
  auto noticed = answered(std::async(std::launch::async, [&] { return dialogs_.notice("Saved."); }),
                          GTK_TYPE_MESSAGE_DIALOG, GTK_RESPONSE_OK);
  EXPECT_TRUE(noticed);
}

}  // namespace
}  // namespace wavelorn::platform
