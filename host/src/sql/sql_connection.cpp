#include "sql/sql_connection.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <pthread.h>

namespace tq::sql {

struct SqlConnection::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  std::atomic<bool> open_failed{false};
};

namespace {

void worker_loop(SqlConnection::Shared& shared, const std::filesystem::path& file) {
  ConnectionState state;
  if (auto opened = SqliteDatabase::open(file)) {
    state.db.emplace(std::move(*opened));
  } else {
    state.error = opened.error();
    shared.open_failed = true;
  }
  for (;;) {
    SqlConnection::Job job;
    {
      std::unique_lock lock(shared.mutex);
      shared.wake.wait(lock, [&] { return shared.stopping || !shared.jobs.empty(); });
      if (shared.jobs.empty()) break;  // stopping, and every queued job has run
      job = std::move(shared.jobs.front());
      shared.jobs.pop_front();
    }
    job(state);
  }
}

}  // namespace

SqlConnection::SqlConnection(std::filesystem::path file) : shared_(std::make_shared<Shared>()) {
  // The thread owns its share of the queue, so it may outlive this object (see the destructor).
  thread_ = std::thread([shared = shared_, file = std::move(file)] {
    pthread_setname_np(pthread_self(), "tq-sql");
    worker_loop(*shared, file);
  });
}

SqlConnection::~SqlConnection() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_one();
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else if (thread_.joinable())
    thread_.join();
}

void SqlConnection::post(Job job) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(std::move(job));
  }
  shared_->wake.notify_one();
}

bool SqlConnection::open_failed() const { return shared_->open_failed.load(); }

}  // namespace tq::sql
