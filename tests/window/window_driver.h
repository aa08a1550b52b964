#pragma once
// Finding and driving the program's window on an X display (the test command runs the window
// tests under Xvfb): its title, the close button's request, keys pressed as a person would.

// GoogleTest first in the test files: Xlib defines macros (None, Bool) that collide with its names.
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace wavelorn::testing {

// A home of the test's own for the program: data, cache and settings inside one scratch folder.
class ScratchHome {
 public:
  explicit ScratchHome(const std::string& tag = "window");
  ~ScratchHome();
  const std::filesystem::path& path() const { return dir_; }
  // The program's environment: this home, an in-memory settings backend, and traces of its
  // commands and page console on its output.
  std::vector<std::string> env() const;

 private:
  std::filesystem::path dir_;
};

// The display, with errors about windows that vanish while being looked at passed over: the
// window tests run side by side on one display, and another test's window may close at any time.
Display* open_display();

std::vector<Atom> atom_list(Display* display, Window window, const char* property);

// The program's visible top-level window, found by the process id GTK stores on it; 0 when none.
Window find_window_of(Display* display, pid_t pid);

// The program's visible dialog: a top-level window of its process that stands for another; 0 when none.
Window find_dialog_of(Display* display, pid_t pid);

// Waits for the program's window to be shown; 0 when it was not within `limit`.
Window wait_for_window(Display* display, pid_t pid, std::chrono::seconds limit);

// The window's title as the window manager reads it (UTF-8).
std::string window_title(Display* display, Window window);

// Waits until the title is `title`; false when it was not within `limit`.
bool wait_for_title(Display* display, Window window, const std::string& title, std::chrono::seconds limit);

// What the title-bar close button does: ask the window to close.
void request_close(Display* display, Window window);

// Presses and releases a key (an X keysym) in the window, through the XTest extension, as the
// keyboard would.
void press_key(Display* display, Window window, unsigned long keysym);

// Presses keys held together (modifiers first: XK_Control_L, XK_s) and releases them in reverse.
void press_keys(Display* display, Window window, std::initializer_list<unsigned long> keysyms);

// Moves the pointer to (x, y) of the window and clicks `button` (1 left, 3 right) there.
void click_at(Display* display, Window window, int x, int y, unsigned int button);

// The display's top-level windows that are shown now (menus and tooltips of any program count).
int shown_top_level_windows(Display* display);

// The pixels of the whole window as the display has them.
std::vector<char> window_pixels(Display* display, Window window);

// The text of the PRIMARY selection (what a person last selected anywhere), asked of its owner as
// a paste would; empty when there is none or it was not given within `limit`.
std::string primary_selection(Display* display, std::chrono::seconds limit);

// Drags `uri_list` (text/uri-list: one address a line, each ending in CRLF) from a window of the
// test's own to the middle of `window` and drops it there, through XDND as a file manager or a
// browser does. True when the window received the drop and said it had finished with it.
bool drop_uri_list(Display* display, Window window, const std::string& uri_list, std::chrono::seconds limit);

// The page has painted: more than the window's blank background, which is one colour.
bool drawn(const std::vector<char>& pixels);

// Two pictures of the window show the same: every colour within `same_glyphs` of the other. The
// web view may draw the same text with other smoothing after parts of the page moved into layers
// of their own (edges change by up to about 50 levels); other text or signs (a digit of the clock,
// ▶ for ❚❚) change whole strokes from the background to the text's colour, about 200 levels.
bool looks_like(const std::vector<char>& a, const std::vector<char>& b);

// Polls `done` every 100 ms until it holds or `limit` passed.
template <class Condition>
bool eventually(Condition done, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
    if (done()) return true;
  }
  return done();
}

// The window's pixels once the page has drawn and they stayed the same for half a second; empty
// when that did not happen within `limit`.
std::vector<char> settled_pixels(Display* display, Window window, std::chrono::milliseconds limit);

}  // namespace wavelorn::testing
