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

  const std::string drops[] = {"file://" + song.string(), "http://127.0.0.1:9/elsewhere.html"};
  std::size_t refused = 0;
  for (const auto& address : drops) {
    ASSERT_TRUE(drop_uri_list(display, window, address + "\r\n", 30s)) << address;
    EXPECT_TRUE(app.wait_for_output("refused to leave the editor", 30s, ++refused)) << address << "\n" << app.output();
  }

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
