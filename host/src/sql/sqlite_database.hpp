#pragma once
// One SQLite connection, configured the way the page's database must be opened: write-ahead log,
// foreign keys on, defensive mode, untrusted schema, no extension loading, no attached databases, no
// custom full-text tokenizers. Not thread-safe: a connection lives on one worker thread (see
// sql_connection.hpp).

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace tq::sql {

class SqliteDatabase {
 public:
  // Opens (and creates, with its folder) the database file. Folders it creates are private (0700).
  [[nodiscard]] static std::expected<SqliteDatabase, std::string> open(const std::filesystem::path& file);

  // Runs one statement; answers [rows affected, last insert id].
  [[nodiscard]] std::expected<nlohmann::json, std::string> execute(std::string_view query, const nlohmann::json& values);
  // Runs one query; answers the list of rows, each an object keyed by column name.
  [[nodiscard]] std::expected<nlohmann::json, std::string> select(std::string_view query, const nlohmann::json& values);

  // From now on every statement stops with "interrupted" at its next progress check while `stop` is
  // set. `stop` must outlive this connection.
  void stop_statements_when(const std::atomic<bool>& stop);

  [[nodiscard]] sqlite3* handle() const { return db_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const noexcept;
  };
  explicit SqliteDatabase(std::unique_ptr<sqlite3, Closer> db) : db_(std::move(db)) {}
  std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace tq::sql
