// Playback in the real window: Web Audio in the web view runs on GStreamer, here on a machine
// without any sound device. Playback follows the audio output's clock, so the clock on screen
// shows whether that clock runs.

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/keysym.h>
// clang-format on

#include <thread>
#include <vector>

#include "window/child_process.h"
#include "window/window_driver.h"

namespace wavelorn::testing {
namespace {

using namespace std::chrono_literals;

TEST(PlaybackWindow, PlaysOnTheAudioClockWithoutASoundDeviceAndStopReturnsToTheStart) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home("playback");
  ChildProcess app({WAVELORN_BINARY}, home.env());
  ASSERT_TRUE(app.wait_for_output("command startup_file 200", 90s)) << app.output();
  const Window window = wait_for_window(display, app.pid(), 10s);
  ASSERT_NE(window, 0u) << "no visible window of the program";

  // The window as drawn once it stays as it is.
  const auto settled = [&] {
    auto pixels = settled_pixels(display, window, 20s);
    EXPECT_FALSE(pixels.empty()) << "the window did not settle";
    return pixels;
  };

  // The empty project plays the metronome alone: N switches it on (its button lights), Space plays.
  const auto fresh = settled();
  press_key(display, window, XK_n);
  ASSERT_TRUE(eventually([&] { return !looks_like(window_pixels(display, window), fresh); }, 10s));
  const auto stopped = settled();
  press_key(display, window, XK_space);
  std::vector<char> playing;
  ASSERT_TRUE(eventually(
      [&] {
        playing = window_pixels(display, window);
        return !looks_like(playing, stopped);
      },
      20s))
      << "playback did not start\n"
      << app.output();
  // Nothing but the play position changes while playing: the clock moves on.
  EXPECT_TRUE(eventually([&] { return !looks_like(window_pixels(display, window), playing); }, 10s))
      << "the clock stood still while playing";

  // Space while playing stops and returns: the window shows what it showed before playing.
  press_key(display, window, XK_space);
  EXPECT_TRUE(eventually([&] { return looks_like(window_pixels(display, window), stopped); }, 10s))
      << "stop did not return to the start\n"
      << app.output();

  request_close(display, window);
  EXPECT_EQ(app.wait_for_exit(30s), 0) << app.output();
  EXPECT_EQ(app.output().find("CONSOLE ERROR"), std::string::npos) << app.output();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace wavelorn::testing
