#include "sql/sql_connection.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <pthread.h>
#include <sqlite3.h>

namespace tq::sql {

struct SqlConnection::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  std::atomic<bool> open_failed{false};
  // Once set, every statement stops at its next progress check: the one running when it was set and
  // any that starts later, until the database is closed. sqlite3_interrupt alone would miss a
  // statement that had not quite started yet.
  std::atomic<bool> interrupted{false};
  // The open database while the worker holds it. Guarded by `mutex`, so sqlite3_interrupt from
  // another thread never meets a closed handle.
  sqlite3* open_db = nullptr;
};

namespace {

void publish(SqlConnection::Shared& shared, sqlite3* db) {
  std::lock_guard lock(shared.mutex);
  shared.open_db = db;
}

void close_database(SqlConnection::Shared& shared, ConnectionState& state, std::string reason) {
  publish(shared, nullptr);
  state.db.reset();
  state.error = std::move(reason);
}

void worker_loop(SqlConnection::Shared& shared, const std::filesystem::path& file) {
  ConnectionState state;
  if (auto opened = SqliteDatabase::open(file)) {
    state.db.emplace(std::move(*opened));
    state.db->stop_statements_when(shared.interrupted);
    publish(shared, state.db->handle());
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
  close_database(shared, state, "database closed");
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
  interrupt();
  shared_->wake.notify_one();
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else if (thread_.joinable())
    thread_.join();
}

void SqlConnection::interrupt() {
  shared_->interrupted = true;
  std::lock_guard lock(shared_->mutex);
  if (shared_->open_db != nullptr) sqlite3_interrupt(shared_->open_db);
}

void SqlConnection::post(Job job) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(std::move(job));
  }
  shared_->wake.notify_one();
}

void SqlConnection::close(Queued queued, std::move_only_function<void()> closed) {
  if (queued == Queued::interrupt) interrupt();
  post([shared = shared_, closed = std::move(closed)](ConnectionState& state) mutable {
    close_database(*shared, state, "database closed");
    closed();
  });
}

bool SqlConnection::open_failed() const { return shared_->open_failed.load(); }

}  // namespace tq::sql
