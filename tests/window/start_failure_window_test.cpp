// Someone who double-clicked a project has no terminal: when the web view's process ends before
// the editor loads, the program says so in a message box and ends once it is dismissed.

// GoogleTest first: Xlib defines macros (None, Bool) that collide with its names.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <thread>

#include "window/child_process.h"
#include "window/window_driver.h"

namespace wavelorn::testing {
namespace {

using namespace std::chrono_literals;

TEST(StartFailureWindow, TellsInAMessageBoxThatTheWebViewStoppedBeforeTheEditorLoaded) {
  Display* display = open_display();
  ASSERT_NE(display, nullptr) << "these tests need a display; the test command runs them under Xvfb";
  ScratchHome home("start-failure-window");
  auto env = home.env();
  // WebKitGTK loads its bundle from here in every web process it starts.
  env.push_back(std::string("WEBKIT_INJECTED_BUNDLE_PATH=") + STOPPING_WEB_BUNDLE_DIR);

  ChildProcess app({WAVELORN_BINARY}, env);
  Window box = 0;
  for (auto end = std::chrono::steady_clock::now() + 90s; !box && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(100ms);
    box = find_dialog_of(display, app.pid());
  }
  ASSERT_NE(box, 0u) << "no message box" << app.output();
  EXPECT_TRUE(app.wait_for_output("the WebKitGTK web process stopped before the editor loaded", 5s)) << app.output();

  // Its texts, read as a person would copy them: each label selected in turn from the keyboard.
  std::string shown;
  for (int label = 0; label < 2; ++label) {
    press_key(display, box, XK_Tab);
    std::this_thread::sleep_for(300ms);
    shown += primary_selection(display, 5s) + "\n";
  }
  EXPECT_NE(shown.find("Could not start the WebKitGTK web view."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Wavelorn shows its editor in WebKitGTK, and the WebKitGTK web process stopped before the "
                       "editor loaded. Install or repair WebKitGTK"),
            std::string::npos)
      << shown;

  // The program waits for the box, and ends with a failure once it is dismissed.
  EXPECT_FALSE(app.wait_for_exit(1s).has_value());
  press_key(display, box, XK_Escape);
  EXPECT_EQ(app.wait_for_exit(30s), 1) << app.output();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace wavelorn::testing
