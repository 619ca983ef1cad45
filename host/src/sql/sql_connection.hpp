#pragma once
// One open database with its own worker thread. Statements run on that thread one after another in
// the order they were posted; the main thread never waits for SQLite.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "sql/sqlite_database.hpp"

namespace tq::sql {

// What a job on the worker sees: the open database, or why there is none.
struct ConnectionState {
  std::optional<SqliteDatabase> db;
  std::string error;  // set when `db` is empty: the open failure, or "database closed"
};

class SqlConnection {
 public:
  using Job = std::move_only_function<void(ConnectionState&)>;

  // Starts the worker, which first opens `file` (creating it and its folder when missing).
  explicit SqlConnection(std::filesystem::path file);
  // Stops the running statement and every one still queued (each answers "interrupted"), closes the
  // database and ends the worker, so a runaway statement never holds the program at exit. When the
  // last owner is a job on the worker itself, the thread is left to finish by itself instead of
  // joining itself.
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  void post(Job job);
  // What happens to the statements running or queued when a close is asked for.
  enum class Queued {
    run,        // they run to their end first
    interrupt,  // the running one and every one that starts before the close answer "interrupted"
  };
  // Closes the database once the jobs queued before have answered. `closed` runs on the worker
  // afterwards.
  void close(Queued queued, std::move_only_function<void()> closed);
  // True once the worker found the file could not be opened.
  [[nodiscard]] bool open_failed() const;

  struct Shared;

 private:
  void interrupt();

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace tq::sql
