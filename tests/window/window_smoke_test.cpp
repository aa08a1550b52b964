// The real program in a real window: it needs a display (the test command runs these under Xvfb).

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xutil.h>
// clang-format on

#include <algorithm>
#include <fstream>

#include "window/child_process.h"
#include "window/window_driver.h"

namespace wavelorn::testing {
namespace {

using namespace std::chrono_literals;

TEST(Window, OpensLoadsTheEditorAndClosesWhenTheUserClosesIt) {
  Display* display = open_display();
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home;
  const auto project = home.path() / "Set.kalvoren";
  std::ofstream(project) << "x";

  ChildProcess app({WAVELORN_BINARY, project.string()}, home.env());
  // The page ran its start and the bridge answered it.
  ASSERT_TRUE(app.wait_for_output("command startup_file 200", 90s)) << app.output();

  const Window window = wait_for_window(display, app.pid(), 10s);
  ASSERT_NE(window, 0u) << "no visible window of the program";

  // Asked to open maximized; without a window manager it keeps the restored size.
  const auto state = atom_list(display, window, "_NET_WM_STATE");
  {
    const Atom vert = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    EXPECT_NE(std::find(state.begin(), state.end(), vert), state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), horz), state.end());
  }
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  EXPECT_EQ(attributes.width, 1440);
  EXPECT_EQ(attributes.height, 900);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 1000);
  EXPECT_EQ(hints.min_height, 640);

  // No unsaved changes: the close goes through at once and the program ends normally.
  request_close(display, window);
  EXPECT_EQ(app.wait_for_exit(30s), 0) << app.output();
  // The page's console (on the program's output here) stayed free of errors: answers reached
  // the page in the form it expects.
  EXPECT_EQ(app.output().find("CONSOLE ERROR"), std::string::npos) << app.output();
  XCloseDisplay(display);
}

TEST(Window, SaysWhyItCannotStartWithoutADisplay) {
  ScratchHome home;
  auto env = home.env();
  env.insert(env.end(), {"DISPLAY=", "WAYLAND_DISPLAY="});
  ChildProcess app({WAVELORN_BINARY}, env);
  const auto status = app.wait_for_exit(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_NE(app.output().find("error while starting Wavelorn: cannot open a display"), std::string::npos)
      << app.output();
}

}  // namespace
}  // namespace wavelorn::testing
