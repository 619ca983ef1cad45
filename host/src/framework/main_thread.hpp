#pragma once
// The one way to reach the GTK main thread from anywhere.

#include <functional>

namespace tq::framework {

using Task = std::move_only_function<void()>;

// Queues `task` on the main loop (g_idle_add_full with a destroy notify, so an unrun task is still freed).
// Fire-and-forget: never wait on the main thread from a worker.
void post_to_main(Task task);
[[nodiscard]] bool on_main_thread();

// The asynchronous run time: a small pool of workers for the long commands and the update loop,
// and a pool for blocking work (file writes, copies, starting an installer).
void spawn(Task task);
void spawn_blocking(Task task);

}  // namespace tq::framework
