// A MIDI controller in the real window, fed from a script of ports and messages (--test-midi)
// since this machine has no controller: the dialog opened from the toolbar asks the host for its
// ports, a port plugged in reaches the page, and a fader of it learned there moves the master.

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/keysym.h>
// clang-format on
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "window/child_process.h"
#include "window/window_driver.h"

namespace wavelorn::testing {
namespace {

using namespace std::chrono_literals;

// Each answer of the host's MIDI input to the page; the page asks again as soon as it has one.
constexpr const char* answered = "command midi_next 200";

TEST(MidiWindow, AFaderOfAPortPluggedInIsLearnedInTheDialogAndMovesTheMaster) {
  Display* display = open_display();
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home("midi-window");
  const auto fifo = home.path() / "midi";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  ChildProcess app({WAVELORN_BINARY, "--test-midi", fifo.string()}, home.env());
  const Window window = wait_for_window(display, app.pid(), 90s);
  ASSERT_NE(window, 0u) << "no visible window of the program" << app.output();
  ASSERT_TRUE(wait_for_title(display, window, "Untitled — Wavelorn", 60s)) << window_title(display, window) << "\n"
                                                                           << app.output();
  ASSERT_FALSE(settled_pixels(display, window, 30s).empty()) << "the window did not settle";

  // "🎛 MIDI" on the toolbar's second row, right-aligned beside Export: the window opens 1440 wide.
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  click_at(display, window, attributes.width - 155, 76, 1);
  // The input opens on the page's first ask and answers with no ports.
  ASSERT_TRUE(app.wait_for_output(answered, 30s)) << "the MIDI dialog did not ask for the ports\n" << app.output();
  int script = -1;
  ASSERT_TRUE(eventually([&] { return (script = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 10s));
  const auto send = [&](const std::string& step) {
    const std::string line = step + "\n";
    ASSERT_EQ(::write(script, line.data(), line.size()), ssize_t(line.size()));
  };

  // The page was asking again: the port's plugging answers it, and the dialog lists the port.
  send(R"({"plug": "20:0", "name": "Knobs"})");
  ASSERT_TRUE(app.wait_for_output(answered, 30s, 2)) << app.output();
  // The list is drawn again with the port: the keys below move the focus in the list once drawn.
  std::this_thread::sleep_for(2s);

  // Done has the focus; Shift+Tab goes back through Clear all and each row's ✕ and Learn, the
  // master's row being the 8th of 34 (10 actions, then 3 for each of 8 tracks): 26 rows after it.
  const int back_to_master_learn = 26 * 2 + 3;
  for (int i = 0; i < back_to_master_learn; ++i) press_keys(display, window, {XK_Shift_L, XK_Tab});
  press_key(display, window, XK_space);

  // A fader on channel 3 moves, again and again. Until the page has taken the keys its moves go
  // nowhere; the first while Learn waits is learned, and the next moves the master: a live change
  // with no undo step, but one to save. The page drops messages of ports it was not told of, so
  // this also shows the plugging reached it.
  EXPECT_TRUE(eventually(
      [&] {
        send(R"({"port": "20:0", "data": [178, 7, 100]})");
        return window_title(display, window) == "• Untitled — Wavelorn";
      },
      30s))
      << "the learned fader did not reach the master\n"
      << app.output();

  ::close(script);
  // Ended as a session's end ends it, with the page's console read to the last line.
  ::kill(app.pid(), SIGTERM);
  EXPECT_EQ(app.wait_for_exit(30s), 0) << app.output();
  EXPECT_EQ(app.output().find("CONSOLE ERROR"), std::string::npos) << app.output();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace wavelorn::testing
