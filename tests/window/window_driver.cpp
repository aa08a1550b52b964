/*
 * Drives another program's window through plain Xlib calls, so that a test can act on it from
 * outside as a person would. A test first makes a scratch home and opens the display, then finds
 * the window by process id and passes its id to the calls that read its title or pixels or send it
 * input. Input calls return once their requests are flushed, before the program has reacted, so
 * tests follow them with a polling call that has a time limit. Reads that find nothing mostly give
 * an empty value instead of an error. Dropping a list runs a small event loop in which the test
 * plays the drag source.
 */
#include "window/window_driver.h"

// clang-format off
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <thread>

namespace wavelorn::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The process id keeps test processes running side by side apart. Within one process, two homes
// alive at once need different tags, or they would share a folder.
ScratchHome::ScratchHome(const std::string& tag)
    : dir_(fs::temp_directory_path() / ("wavelorn-" + tag + "-" + std::to_string(::getpid()))) {
  fs::create_directories(dir_);
}

// Declare the home before the ChildProcess that uses it: locals are destroyed in reverse order, so
// the folder goes only after the process object.
ScratchHome::~ScratchHome() { fs::remove_all(dir_); }

std::vector<std::string> ScratchHome::env() const {
  return {"HOME=" + dir_.string(),
          "XDG_DATA_HOME=" + (dir_ / "data").string(),
          "XDG_CACHE_HOME=" + (dir_ / "cache").string(),
          "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
          "GSETTINGS_BACKEND=memory",
          "WAVELORN_LOG=commands,console"};
}

namespace {

// Xlib's default handler ends the process on an error such as BadWindow. Returning from this one
// lets the test go on, and the failed call shows it through its own result. Xlib ignores the
// returned value.
int pass_over_vanished_windows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s\n", text);
  return 0;
}

}  // namespace

Display* open_display() {
  Display* display = XOpenDisplay(nullptr);
  // The handler is set for the whole process, not for this display alone.
  if (display) XSetErrorHandler(pass_over_vanished_windows);
  return display;
}

std::vector<Atom> atom_list(Display* display, Window window, const char* property) {
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  // Any type is accepted, so this also reads plain numbers such as _NET_WM_PID and XdndAware. The
  // length of 64 counts 32-bit units, so at most 64 values come back. A missing property succeeds
  // with format 0 and leaves the list empty.
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, AnyPropertyType, &type,
                         &format, &count, &remaining, &data) == Success &&
      data && format == 32) {
    // Xlib hands format 32 data over as an array of longs, 8 bytes each on 64-bit Linux, so
    // reading it as 32-bit integers would give wrong values.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    atoms.assign(values, values + count);
  }
  if (data) XFree(data);
  return atoms;
}

namespace {

// The program's visible top-level windows, bottom to top.
std::vector<Window> windows_of(Display* display, pid_t pid) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  // Only direct children of the root are listed, which is where top-level windows sit when no
  // window manager reparents them.
  XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count);
  for (unsigned int i = 0; i < count; ++i) {
    const auto pids = atom_list(display, children[i], "_NET_WM_PID");
    XWindowAttributes attributes;
    // A window may vanish after the tree was read. Its property then comes back empty or its
    // attributes fail, and it is skipped before map_state is looked at.
    if (!pids.empty() && static_cast<pid_t>(pids[0]) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
      found.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

Window find_window_of(Display* display, pid_t pid) {
  const auto windows = windows_of(display, pid);
  // The lowest window in the stack is taken, so a dialog above the main window is not mistaken for
  // it.
  return windows.empty() ? 0 : windows.front();
}

Window find_dialog_of(Display* display, pid_t pid) {
  for (const Window window : windows_of(display, pid)) {
    Window stands_for = 0;
    if (XGetTransientForHint(display, window, &stands_for) && stands_for) return window;
  }
  return 0;
}

Window wait_for_window(Display* display, pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Window window = 0;
  // The window is looked for before the clock, so even a limit of zero gives one look.
  while (!(window = find_window_of(display, pid)) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
  }
  return window;
}

std::string window_title(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  std::string title;
  // The length of 1024 counts 32-bit units, so up to 4096 bytes of title are read; with format 8,
  // count is in bytes.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &remaining,
                         &data) == Success &&
      data && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  return title;
}

bool wait_for_title(Display* display, Window window, const std::string& title, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (window_title(display, window) != title) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

void request_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. The program
  // handles the close itself and may keep the window open, for example to ask about unsaved
  // changes.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

void press_key(Display* display, Window window, unsigned long keysym) { press_keys(display, window, {keysym}); }

void press_keys(Display* display, Window window, std::initializer_list<unsigned long> keysyms) {
  // Without a window manager nothing gives the window the keyboard; the test does.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  // XTest events go to whichever window has the focus, hence the call above. Control and S become
  // Control down, S down, S up, Control up. A keysym gives only its key: a shifted sign needs
  // Shift in the list too.
  for (unsigned long keysym : keysyms) XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
  for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, CurrentTime);
  }
  XFlush(display);
}

void click_at(Display* display, Window window, int x, int y, unsigned int button) {
  int root_x = 0, root_y = 0;
  Window child;
  // XTest moves the pointer in root coordinates. The click then lands on whatever window is
  // uppermost at that point.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XFlush(display);
}

int shown_top_level_windows(Display* display) {
  Window root, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  int shown = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) ++shown;
  }
  if (children) XFree(children);
  return shown;
}

bool drawn(const std::vector<char>& pixels) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 4 <= pixels.size() && colours.size() < 3; i += 4) {
    std::uint32_t pixel;
    std::memcpy(&pixel, &pixels[i], 4);
    // The top byte is not part of the colour: 0xff202020 and 0x00202020 count as one. The loop
    // stops at the third colour, and an empty picture has none, so it is not drawn.
    colours.insert(pixel & 0xffffffu);
  }
  return colours.size() >= 3;
}

bool looks_like(const std::vector<char>& a, const std::vector<char>& b) {
  constexpr int same_glyphs = 100;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Compared as unsigned bytes: 0x90 and 0x70 differ by 32, but as signed chars they would be
    // -112 and 112, 224 apart. A difference of 100 still passes; one byte at 101 fails the whole
    // picture.
    if (std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > same_glyphs) return false;
  }
  return true;
}

std::vector<char> settled_pixels(Display* display, Window window, std::chrono::milliseconds limit) {
  std::vector<char> now;
  // Each try takes two pictures half a second apart and keeps the second. A page that keeps moving
  // never settles, and the last try may end somewhat after the limit.
  const bool settled = eventually(
      [&] {
        const auto before = window_pixels(display, window);
        std::this_thread::sleep_for(500ms);
        now = window_pixels(display, window);
        return drawn(now) && now == before;
      },
      limit);
  return settled ? now : std::vector<char>{};
}

std::vector<char> window_pixels(Display* display, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return {};
  // Rows are copied with their padding, so the size follows bytes_per_line, not the width. The
  // copy must come before XDestroyImage, which frees the data as well.
  std::vector<char> pixels(image->data, image->data + image->bytes_per_line * image->height);
  XDestroyImage(image);
  return pixels;
}

std::string primary_selection(Display* display, std::chrono::seconds limit) {
  // This window is never shown; it exists to receive the owner's answer and the property that
  // carries the text.
  const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom into = XInternAtom(display, "WAVELORN_PASTE", False);
  XConvertSelection(display, XA_PRIMARY, utf8, into, requestor, CurrentTime);
  XFlush(display);
  std::string text;
  const auto end = std::chrono::steady_clock::now() + limit;
  XEvent event;
  while (std::chrono::steady_clock::now() < end) {
    // This check does not block, so the limit holds even when no owner answers. It takes only this
    // window's SelectionNotify and leaves other events queued.
    if (!XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) {
      std::this_thread::sleep_for(20ms);
      continue;
    }
    // A refusal arrives with property 0: the text stays empty and the wait ends at once.
    if (event.xselection.property == into) {
      Atom type;
      int format;
      unsigned long count, remaining;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, requestor, into, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                             &remaining, &data) == Success &&
          data && format == 8) {
        text.assign(reinterpret_cast<const char*>(data), count);
      }
      if (data) XFree(data);
    }
    break;
  }
  XDestroyWindow(display, requestor);
  return text;
}

namespace {

// The source side of one XDND exchange: it offers the list under text/uri-list, answers the
// target's requests for it, and sends the protocol's messages.
class DragSource {
 public:
  DragSource(Display* display, Window target, const std::string& uri_list)
      : display_(display), target_(target), uri_list_(uri_list) {
    source_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    // The target fetches the list by converting this selection, so it must be owned before
    // XdndEnter is sent.
    XSetSelectionOwner(display_, atom("XdndSelection"), source_, CurrentTime);
  }
  ~DragSource() { XDestroyWindow(display_, source_); }

  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

  void send(const char* message, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target_;
    event.xclient.message_type = atom(message);
    event.xclient.format = 32;
    // The first value names the source window, which is where the target sends its XdndStatus and
    // XdndFinished replies.
    event.xclient.data.l[0] = static_cast<long>(source_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display_, target_, False, NoEventMask, &event);
    XFlush(display_);
  }

  // Hands the list to the target that asked for it (or says it has no such form).
  void answer(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Zero means refused. It is replaced only after the data has been written to the requestor's
    // window, so the notice never promises a property that is not there yet.
    reply.xselection.property = 0;
    // Older requestors may give no property; by convention the target's name then serves as one.
    const Atom property = request.property ? request.property : request.target;
    const Atom uri_type = atom("text/uri-list");
    if (request.target == uri_type) {
      XChangeProperty(display_, request.requestor, property, uri_type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uri_list_.data()), static_cast<int>(uri_list_.size()));
      reply.xselection.property = property;
    } else if (request.target == atom("TARGETS")) {
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&uri_type), 1);
      reply.xselection.property = property;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

 private:
  Display* display_;
  Window target_;
  Window source_;
  std::string uri_list_;
};

}  // namespace

bool drop_uri_list(Display* display, Window window, const std::string& uri_list, std::chrono::seconds limit) {
  const auto aware = atom_list(display, window, "XdndAware");
  if (aware.empty()) return false;
  DragSource source(display, window, uri_list);
  // Both sides speak the lower version: a target announcing 3 gets 3, one announcing 6 gets 5.
  const long version = std::min<long>(5, static_cast<long>(aware[0]));

  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2, &x,
                        &y, &child);
  // Root x sits in the high 16 bits and y in the low 16: the point (720, 450) becomes 720 * 65536
  // + 450 = 47186370.
  const long where = (static_cast<long>(x) << 16) | y;
  const long copy = static_cast<long>(source.atom("XdndActionCopy"));

  // The version goes in the top byte, so 5 becomes 0x05000000. The lowest bit stays clear, which
  // says that the types, three at most, are all in this message.
  source.send("XdndEnter", version << 24, static_cast<long>(source.atom("text/uri-list")), 0, 0);
  source.send("XdndPosition", 0, where, CurrentTime, copy);
  const auto end = std::chrono::steady_clock::now() + limit;
  auto next_position = std::chrono::steady_clock::now() + 500ms;
  bool dropped = false;
  while (std::chrono::steady_clock::now() < end) {
    // XNextEvent would block on an empty queue and overrun the limit, so it is called only while
    // events are pending.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        // Requests are answered before and after the drop, since the target may read the list
        // while deciding or only once it is dropped.
        source.answer(event.xselectionrequest);
      } else if (event.type == ClientMessage && event.xclient.message_type == source.atom("XdndStatus")) {
        // The target may decline until it has looked at the data: the next position asks again.
        if (!dropped && (event.xclient.data.l[1] & 1)) {
          source.send("XdndDrop", 0, CurrentTime, 0, 0);
          dropped = true;
        }
      } else if (event.type == ClientMessage && event.xclient.message_type == source.atom("XdndFinished")) {
        // A finish that arrives before the drop was sent counts as failure.
        return dropped;
      }
    }
    if (!dropped && std::chrono::steady_clock::now() > next_position) {
      source.send("XdndPosition", 0, where, CurrentTime, copy);
      next_position += 500ms;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

}  // namespace wavelorn::testing
