// A project in the real window: the file the program was started with opens, and closing the
// window with unsaved changes asks first.

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/keysym.h>
// clang-format on

#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "window/child_process.h"
#include "window/window_driver.h"

namespace wavelorn::testing {
namespace {

using namespace std::chrono_literals;

std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProjectWindow, OpensTheFileItWasStartedWithAndAsksBeforeClosingWithUnsavedChanges) {
  Display* display = open_display();
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home("project-window");
  const auto project = home.path() / "Set.kalvoren";
  // A project saved as plain text, one of whose tempo markers is out of range: it opens repaired,
  // with changes that are not in its file yet.
  std::ofstream(project) << R"({"app": "Kalvoren", "project": {"bpm": 128, "tempos": [)"
                         << R"({"id": "tm1", "beat": 8, "bpm": 1000}, {"id": "tm2", "beat": 16, "bpm": 90}]}})";

  ChildProcess app({WAVELORN_BINARY, project.string()}, home.env());
  const Window window = wait_for_window(display, app.pid(), 90s);
  ASSERT_NE(window, 0u) << "no visible window of the program" << app.output();
  ASSERT_TRUE(wait_for_title(display, window, "• Set — Wavelorn", 60s)) << window_title(display, window) << "\n"
                                                                        << app.output();

  // The close is held while the page asks (its question darkens the window); Escape answers Cancel,
  // and the window stays.
  const auto asked = [&] {
    const auto before = settled_pixels(display, window, 30s);
    request_close(display, window);
    return eventually([&] { return window_pixels(display, window) != before; }, 30s) &&
           !settled_pixels(display, window, 30s).empty();
  };
  ASSERT_TRUE(asked()) << "no question on closing\n" << app.output();
  press_key(display, window, XK_Escape);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(find_window_of(display, app.pid()), window);
  EXPECT_FALSE(app.wait_for_exit(0s).has_value());

  // Asked again, Save (the button with the focus) saves the project and lets the window close.
  ASSERT_TRUE(asked()) << "no question on closing again\n" << app.output();
  press_key(display, window, XK_Return);
  const std::optional<int> status = app.wait_for_exit(60s);
  EXPECT_EQ(status, 0) << app.output();
  EXPECT_EQ(read_whole(project).substr(0, 8), "KALVOREN");
  EXPECT_EQ(app.output().find("CONSOLE ERROR"), std::string::npos) << app.output();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace wavelorn::testing
