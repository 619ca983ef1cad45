#pragma once
// One SQLite connection, configured the way the page's database must be opened: write-ahead log,
// foreign keys on, defensive mode, untrusted schema, no extension loading, no attached databases, no
// custom full-text tokenizers. Not thread-safe: a connection lives on one worker thread (see
// sql_connection.hpp).

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace tq::sql {

// The two faults of the database file the page must tell the user about, each followed by the
// file's path: its pages cannot be read, or it was deleted or replaced while open.
inline constexpr std::string_view kDatabaseDamaged = "DatabaseDamaged: ";
inline constexpr std::string_view kDatabaseGone = "DatabaseGone: ";

class SqliteDatabase {
 public:
  // Opens (and creates, with its folder) the database file. Folders it creates are private (0700).
  [[nodiscard]] static std::expected<SqliteDatabase, std::string> open(const std::filesystem::path& file);

  // Runs one statement; answers [rows affected, last insert id]. A statement that would write is
  // refused with kDatabaseGone once the file (or its write-ahead log) was deleted or replaced:
  // SQLite would go on writing into the unlinked file and everything would vanish at the next start.
  // Any statement that meets a damaged file fails with kDatabaseDamaged.
  [[nodiscard]] std::expected<nlohmann::json, std::string> execute(std::string_view query, const nlohmann::json& values);
  // Runs one query; answers the list of rows, each an object keyed by column name. Faults as execute.
  [[nodiscard]] std::expected<nlohmann::json, std::string> select(std::string_view query, const nlohmann::json& values);

  // From now on every statement stops with "interrupted" at its next progress check while `stop` is
  // set. `stop` must outlive this connection.
  void stop_statements_when(const std::atomic<bool>& stop);

  [[nodiscard]] sqlite3* handle() const { return db_.get(); }

  // True once the database file or its write-ahead log is no longer the file that was opened.
  [[nodiscard]] bool file_gone();

 private:
  struct Closer {
    void operator()(sqlite3* db) const noexcept;
  };
  struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  explicit SqliteDatabase(std::unique_ptr<sqlite3, Closer> db) : db_(std::move(db)) {}
  // Refuses a statement that would write once the file is gone.
  [[nodiscard]] std::expected<void, std::string> writable(sqlite3_stmt* stmt);

  std::unique_ptr<sqlite3, Closer> db_;
  // The write-ahead log as first seen: SQLite itself does not notice when it is deleted.
  std::optional<FileIdentity> wal_;
};

}  // namespace tq::sql
