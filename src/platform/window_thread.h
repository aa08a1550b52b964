#pragma once

#include <functional>

namespace wavelorn::platform {

// Queues a task for the window thread's event loop; callable from any thread.
void post_to_window_thread(std::function<void()> task);

// Runs the event loop on this thread until quit_event_loop() is called.
void run_event_loop();
void quit_event_loop();

}  // namespace wavelorn::platform
