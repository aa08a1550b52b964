#pragma once

#include <functional>

namespace wavelorn::platform {

// Queues a task for the window thread's event loop; callable from any thread.
void post_to_window_thread(std::function<void()> task);

// Runs the event loop on this thread until quit_event_loop() is called.
void run_event_loop();
void quit_event_loop();
// Ends the event loop (and so the program, through its normal way out) on SIGINT and SIGTERM.
void quit_event_loop_on_termination_signals();

}  // namespace wavelorn::platform
