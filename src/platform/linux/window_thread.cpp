/*
 * Runs a GLib main loop and feeds it tasks. Posted tasks and signal handlers run as callbacks of
 * the default context, which the loop serves.
 */
#include "platform/window_thread.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>

namespace wavelorn::platform {

namespace {
GMainLoop* loop = nullptr;
}

void post_to_window_thread(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Each task runs once; removing the source then deletes the boxed function.
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void run_event_loop() {
  loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  loop = nullptr;
}

void quit_event_loop() {
  // Before the loop exists or after it has ended, this does nothing.
  if (loop) g_main_loop_quit(loop);
}

void quit_event_loop_on_termination_signals() {
  for (const int signal : {SIGINT, SIGTERM}) {
    g_unix_signal_add(
        signal,
        [](gpointer) -> gboolean {
          quit_event_loop();
          return G_SOURCE_CONTINUE;
        },
        nullptr);
  }
}

}  // namespace wavelorn::platform
