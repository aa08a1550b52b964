// The real program in a real window: it needs a display (the test command runs these under Xvfb).

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "window/child_process.h"

namespace wavelorn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ScratchHome {
 public:
  ScratchHome() : dir_(fs::temp_directory_path() / ("wavelorn-window-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~ScratchHome() { fs::remove_all(dir_); }
  const fs::path& path() const { return dir_; }
  std::vector<std::string> env() const {
    return {"HOME=" + dir_.string(),
            "XDG_DATA_HOME=" + (dir_ / "data").string(),
            "XDG_CACHE_HOME=" + (dir_ / "cache").string(),
            "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
            "GSETTINGS_BACKEND=memory",
            "WAVELORN_LOG=commands,console"};
  }

 private:
  fs::path dir_;
};

std::vector<Atom> atom_list(Display* display, Window window, const char* property) {
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, AnyPropertyType, &type,
                         &format, &count, &remaining, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    atoms.assign(values, values + count);
  }
  if (data) XFree(data);
  return atoms;
}

// The program's visible top-level window, found by the process id GTK stores on it.
Window find_window_of(Display* display, pid_t pid) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count);
  for (unsigned int i = 0; i < count && !found; ++i) {
    const auto pids = atom_list(display, children[i], "_NET_WM_PID");
    XWindowAttributes attributes;
    if (!pids.empty() && static_cast<pid_t>(pids[0]) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

// What the title-bar close button does: ask the window to close.
void request_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

TEST(Window, OpensLoadsTheEditorAndClosesWhenTheUserClosesIt) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home;
  const auto project = home.path() / "Set.kalvoren";
  std::ofstream(project) << "x";

  ChildProcess app({WAVELORN_BINARY, project.string()}, home.env());
  // The page ran its start and the bridge answered it.
  ASSERT_TRUE(app.wait_for_output("command startup_file 200", 90s)) << app.output();

  Window window = 0;
  for (int i = 0; i < 100 && !window; ++i, std::this_thread::sleep_for(100ms))
    window = find_window_of(display, app.pid());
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
