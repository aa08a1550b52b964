// Keys and the right mouse button in the real window, pressed through the X server as a person
// would: the editor's keys work, and the keys and the menu the web view would act on by itself
// (reload, history, page zoom, its right-click menu) do nothing.

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/keysym.h>
// clang-format on

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "window/child_process.h"
#include "window/window_driver.h"

namespace wavelorn::testing {
namespace {

using namespace std::chrono_literals;

std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixels of the window's top strip: the menu bar, which nothing of the editor's own changes
// here, but a page zoom would draw larger.
std::vector<char> menu_bar_pixels(Display* display, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  const auto pixels = window_pixels(display, window);
  const std::size_t strip = std::size_t(attributes.width) * 4 * 24;
  return {pixels.begin(), pixels.begin() + std::min(strip, pixels.size())};
}

TEST(KeysWindow, CtrlSSavesWhileReloadHistoryZoomAndTheWebViewsMenuDoNothing) {
  Display* display = open_display();
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home("keys-window");
  const auto project = home.path() / "Set.kalvoren";
  // A plain-text project with a tempo out of range opens repaired, with changes not yet saved: a
  // reload would lose them (and the title's mark).
  std::ofstream(project) << R"({"app": "Kalvoren", "project": {"bpm": 128, "tempos": [)"
                         << R"({"id": "tm1", "beat": 8, "bpm": 1000}]}})";

  ChildProcess app({WAVELORN_BINARY, project.string()}, home.env());
  const Window window = wait_for_window(display, app.pid(), 90s);
  ASSERT_NE(window, 0u) << "no visible window of the program" << app.output();
  ASSERT_TRUE(wait_for_title(display, window, "• Set — Wavelorn", 60s)) << window_title(display, window) << "\n"
                                                                        << app.output();
  std::vector<char> menu_bar;
  ASSERT_TRUE(eventually(
      [&] {
        const auto before = menu_bar_pixels(display, window);
        std::this_thread::sleep_for(500ms);
        menu_bar = menu_bar_pixels(display, window);
        return drawn(menu_bar) && menu_bar == before;
      },
      20s));

  press_keys(display, window, {XK_F5});
  press_keys(display, window, {XK_Alt_L, XK_Left});
  press_keys(display, window, {XK_Control_L, XK_equal});
  press_keys(display, window, {XK_Control_L, XK_plus});
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(window_title(display, window), "• Set — Wavelorn") << "the page was reloaded or left\n" << app.output();
  EXPECT_TRUE(looks_like(menu_bar_pixels(display, window), menu_bar)) << "the page was zoomed";

  // On the empty right end of the menu bar, where no menu of the editor's own opens: the web
  // view's menu would be a window of its own.
  const int shown = shown_top_level_windows(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  click_at(display, window, attributes.width - 60, 10, 3);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(shown_top_level_windows(display), shown) << "a menu window opened on the right-click";

  press_keys(display, window, {XK_Control_L, XK_s});
  EXPECT_TRUE(wait_for_title(display, window, "Set — Wavelorn", 30s)) << window_title(display, window) << "\n"
                                                                      << app.output();
  EXPECT_EQ(read_whole(project).substr(0, 8), "KALVOREN");

  request_close(display, window);
  EXPECT_EQ(app.wait_for_exit(30s), 0) << app.output();
  EXPECT_EQ(app.output().find("CONSOLE ERROR"), std::string::npos) << app.output();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace wavelorn::testing
