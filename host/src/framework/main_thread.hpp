#pragma once
// The one way to reach the GTK main thread from anywhere.

#include <functional>

#include "framework/command.hpp"

namespace tq::framework {

using Task = std::move_only_function<void()>;

// Queues `task` on the main loop (g_idle_add_full with a destroy notify, so an unrun task is still freed).
// Fire-and-forget: never wait on the main thread from a worker.
void post_to_main(Task task);
[[nodiscard]] bool on_main_thread();

// The asynchronous run time: a small pool of workers for the long commands and the update loop,
// and a pool for blocking work (file writes, copies, the spooler, starting an installer). A task
// that throws is caught by its pool: the process goes on, and one line on standard error says so.
void spawn(Task task);
void spawn_blocking(Task task);

// A command's work on a pool, answering through `reply`. If it throws before it has answered, the
// command is rejected with the exception's text.
using CommandTask = std::move_only_function<void(Responder&)>;
void spawn_command(Responder reply, CommandTask task);
void spawn_blocking_command(Responder reply, CommandTask task);

}  // namespace tq::framework
