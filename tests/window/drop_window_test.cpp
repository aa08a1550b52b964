// The window keeps the editor: a file or a link dropped where the page does not take it would
// otherwise replace the editor, and the unsaved work in it, with another page.

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "window/child_process.h"
#include "window/window_driver.h"

namespace wavelorn::testing {
namespace {

using namespace std::chrono_literals;

TEST(DropWindow, KeepsTheEditorAndItsWorkWhenAFileOrALinkToAnotherOriginIsDroppedOnIt) {
  Display* display = open_display();
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home("drop-window");
  // A project that opens repaired: the editor then holds work that is not in its file.
  const auto project = home.path() / "Set.kalvoren";
  std::ofstream(project) << R"({"app": "Kalvoren", "project": {"bpm": 128, "tempos": [)"
                         << R"({"id": "tm1", "beat": 8, "bpm": 1000}]}})";
  const auto song = home.path() / "Song.wav";
  std::ofstream(song) << "RIFF";

  ChildProcess app({WAVELORN_BINARY, project.string()}, home.env());
  const Window window = wait_for_window(display, app.pid(), 90s);
  ASSERT_NE(window, 0u) << "no visible window of the program" << app.output();
  const std::string title = "• Set — Wavelorn";
  ASSERT_TRUE(wait_for_title(display, window, title, 60s)) << window_title(display, window) << "\n" << app.output();

  // A file is the page's own to take (it places songs and refuses the rest), so it never navigates.
  ASSERT_TRUE(drop_uri_list(display, window, "file://" + song.string() + "\r\n", 30s));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(window_title(display, window), title) << app.output();
  // A link the page does not take would open another page: the window refuses to follow it.
  ASSERT_TRUE(drop_uri_list(display, window, "http://127.0.0.1:9/elsewhere.html\r\n", 30s));
  EXPECT_TRUE(app.wait_for_output("refused to leave the editor", 30s)) << app.output();

  // The editor with its unsaved work is still there: its title, and the close it holds to ask
  // about that work.
  EXPECT_EQ(window_title(display, window), title);
  request_close(display, window);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(find_window_of(display, app.pid()), window);
  EXPECT_FALSE(app.wait_for_exit(0s).has_value()) << app.output();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace wavelorn::testing
