// Recording in the real window: the web view asks the program before the page may use a
// microphone, and the program answers for the editor. WebKit's stand-in microphone (a test
// option) serves as the input, so a take that reaches the Recordings folder shows the question
// was answered; without an answer the page would wait for the input forever.

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/keysym.h>
// clang-format on

#include <filesystem>
#include <thread>

#include "window/child_process.h"
#include "window/window_driver.h"

namespace wavelorn::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(RecordingWindow, TheMicrophoneIsAllowedAndATakeIsSaved) {
  Display* display = open_display();
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home("recording");
  ChildProcess app({WAVELORN_BINARY, "--test-microphone"}, home.env());
  ASSERT_TRUE(app.wait_for_output("command startup_file 200", 90s)) << app.output();
  const Window window = wait_for_window(display, app.pid(), 10s);
  ASSERT_NE(window, 0u) << "no visible window of the program";

  // R starts a take and, a few seconds of input later, R finishes it.
  ASSERT_FALSE(settled_pixels(display, window, 20s).empty());
  press_key(display, window, XK_r);
  std::this_thread::sleep_for(3s);
  press_key(display, window, XK_r);
  ASSERT_TRUE(app.wait_for_output("command save_file 200", 30s)) << "no take was saved\n" << app.output();

  const fs::path recordings = home.path() / "Music/Kalvoren Stems/Recordings";
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(recordings)) bytes += entry.file_size();
  EXPECT_GT(bytes, 44u * 1000) << "the take holds no audio";

  // The take left the project unsaved, so closing would ask: the test ends the program instead.
  XCloseDisplay(display);
}

}  // namespace
}  // namespace wavelorn::testing
