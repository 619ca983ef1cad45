#include "framework/main_thread.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <glib.h>

#include "framework/immortal.hpp"

namespace tq::framework {
namespace {

// Static initialisation runs on the thread that enters main().
const std::thread::id kMainThread = std::this_thread::get_id();

// Runs one task; what it throws stops here instead of ending the process through std::terminate.
void run_guarded(Task& task) noexcept {
  try {
    task();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[pool] a background task failed: %s\n", error.what());
  } catch (...) {
    std::fputs("[pool] a background task failed\n", stderr);
  }
}

// A pool that grows when every worker is busy (long tasks such as the update loop sleep for hours
// and must not starve short ones), up to a cap. Workers are detached and share the queue through a
// shared pointer, so ending the process never waits for a sleeping worker.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_workers) : state_(std::make_shared<State>()), max_workers_(max_workers) {}

  void submit(Task task) {
    std::unique_lock lock(state_->mutex);
    state_->queue.push_back(std::move(task));
    // Every queued task needs a free worker; an idle one may not have picked up earlier tasks yet.
    if (state_->queue.size() > state_->idle && state_->workers < max_workers_) {
      ++state_->workers;
      std::thread([state = state_] { work(*state); }).detach();
    }
    lock.unlock();
    state_->ready.notify_one();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Task> queue;
    std::size_t idle = 0;
    std::size_t workers = 0;
  };

  static void work(State& state) {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(state.mutex);
        ++state.idle;
        state.ready.wait(lock, [&] { return !state.queue.empty(); });
        --state.idle;
        task = std::move(state.queue.front());
        state.queue.pop_front();
      }
      run_guarded(task);
    }
  }

  std::shared_ptr<State> state_;
  std::size_t max_workers_;
};

// Never destroyed: a detached worker may still be submitting follow-up work while the process ends.
WorkerPool& async_pool() {
  static Immortal<WorkerPool> pool(64);
  return *pool;
}

WorkerPool& blocking_pool() {
  static Immortal<WorkerPool> pool(16);
  return *pool;
}

Task answering_on_throw(Responder reply, CommandTask task) {
  return [reply = std::move(reply), task = std::move(task)]() mutable {
    try {
      task(reply);
    } catch (const std::exception& error) {
      if (!reply.answered()) reply.reject(std::string(error.what()));
    } catch (...) {
      if (!reply.answered()) reply.reject("the command failed");
    }
  };
}

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); }

}  // namespace

void post_to_main(Task task) {
  auto boxed = std::make_unique<Task>(std::move(task));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, boxed.release(), free_task);
}

bool on_main_thread() { return std::this_thread::get_id() == kMainThread; }

void spawn(Task task) { async_pool().submit(std::move(task)); }

void spawn_blocking(Task task) { blocking_pool().submit(std::move(task)); }

void spawn_command(Responder reply, CommandTask task) { spawn(answering_on_throw(std::move(reply), std::move(task))); }

void spawn_blocking_command(Responder reply, CommandTask task) {
  spawn_blocking(answering_on_throw(std::move(reply), std::move(task)));
}

}  // namespace tq::framework
