#include "sql/sqlite_database.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

#include <sqlite3.h>

#include "platform/private_folder.hpp"

namespace tq::sql {
namespace {

// How long a statement waits for another connection's write lock before it fails.
constexpr int kBusyTimeoutMs = 5000;

// Virtual machine steps between two looks at the stop flag: often enough to stop within
// microseconds, rarely enough to cost nothing measurable.
constexpr int kProgressSteps = 1000;

// fts3_tokenizer() hands out the address of native code and, given an address, makes SQLite call
// it. SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER turns that off for literal arguments only: a value bound
// by the caller (which the page can send) still gets through. So the function is refused whole.
int authorize(void*, int action, const char*, const char* function, const char*, const char*) {
  if (action == SQLITE_FUNCTION && function != nullptr && sqlite3_stricmp(function, "fts3_tokenizer") == 0)
    return SQLITE_DENY;
  return SQLITE_OK;
}

int stop_when_set(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

std::string main_file_path(sqlite3* db) {
  const char* path = sqlite3_db_filename(db, "main");
  return path ? path : "";
}

// A damaged file is named as such, with where it lies, so that the page can say so instead of
// offering a retry that cannot help; the details go to standard error.
std::string database_error(sqlite3* db, int code) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  std::string text =
      "error returned from database: (code: " + std::to_string(code) + ") " + (message ? message : "unknown error");
  const int primary = code & 0xff;
  if (db == nullptr || (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)) return text;
  const std::string path = main_file_path(db);
  std::fprintf(stderr, "[sql] the database file %s is damaged: %s\n", path.c_str(), text.c_str());
  return std::string(kDatabaseDamaged) + path;
}

// SQLite hands back whatever bytes were stored; JSON text must be valid UTF-8, so broken sequences
// become U+FFFD instead of failing the whole answer.
std::string valid_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len != 0 && i + len <= in.size();
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(in[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
    if (ok) ok = (len == 1) || (len == 2 && cp >= 0x80) || (len == 3 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ||
                 (len == 4 && cp >= 0x10000 && cp <= 0x10FFFF);
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Prepares exactly one statement: text after it may hold only white space and comments.
std::expected<Statement, std::string> prepare_one(sqlite3* db, std::string_view query) {
  if (query.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::unexpected("the query is too long");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db, query.data(), static_cast<int>(query.size()), 0, &raw, &tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return std::unexpected(database_error(db, rc));
  if (!stmt) return std::unexpected("the query holds no statement");

  std::string_view rest(tail, static_cast<std::size_t>(query.data() + query.size() - tail));
  while (!rest.empty()) {
    sqlite3_stmt* extra_raw = nullptr;
    const char* next = nullptr;
    rc = sqlite3_prepare_v3(db, rest.data(), static_cast<int>(rest.size()), 0, &extra_raw, &next);
    Statement extra(extra_raw);
    // Anything that parses as a statement, or fails to parse at all, is more than white space and comments.
    if (rc != SQLITE_OK || extra) return std::unexpected("only one statement per call is allowed");
    if (next == rest.data()) break;
    rest.remove_prefix(static_cast<std::size_t>(next - rest.data()));
  }
  return stmt;
}

std::expected<void, std::string> bind_values(sqlite3* db, sqlite3_stmt* stmt, const nlohmann::json& values) {
  if (!values.is_null() && !values.is_array()) return std::unexpected("values must be a list");
  const std::size_t given = values.is_array() ? values.size() : 0;
  const auto wanted = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt));
  if (given != wanted)
    return std::unexpected("the statement takes " + std::to_string(wanted) + " values, " + std::to_string(given) +
                           " given");
  for (std::size_t i = 0; i < given; ++i) {
    const auto& v = values[i];
    const int index = static_cast<int>(i + 1);
    int rc = SQLITE_OK;
    switch (v.type()) {
      case nlohmann::json::value_t::null:
      case nlohmann::json::value_t::discarded:
        rc = sqlite3_bind_null(stmt, index);
        break;
      case nlohmann::json::value_t::boolean:
        rc = sqlite3_bind_int64(stmt, index, v.get<bool>() ? 1 : 0);
        break;
      case nlohmann::json::value_t::number_integer:
        rc = sqlite3_bind_int64(stmt, index, v.get<std::int64_t>());
        break;
      case nlohmann::json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        rc = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u))
                 : sqlite3_bind_double(stmt, index, static_cast<double>(u));
        break;
      }
      case nlohmann::json::value_t::number_float:
        rc = sqlite3_bind_double(stmt, index, v.get<double>());
        break;
      case nlohmann::json::value_t::string: {
        const auto& s = v.get_ref<const std::string&>();
        rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
      default: {  // lists and objects are stored as their JSON text
        const std::string text = v.dump();
        rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) return std::unexpected(database_error(db, rc));
  }
  return {};
}

// The one statement of `query` with `values` bound to it: what both execute and select start from.
std::expected<Statement, std::string> prepare_bound(sqlite3* db, std::string_view query, const nlohmann::json& values) {
  auto stmt = prepare_one(db, query);
  if (!stmt) return stmt;
  if (auto bound = bind_values(db, stmt->get(), values); !bound) return std::unexpected(bound.error());
  return stmt;
}

nlohmann::json column_value(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt, col);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, col);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      return valid_utf8(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, col));
      const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, col));
      auto list = nlohmann::json::array();
      for (std::size_t i = 0; i < n; ++i) list.push_back(bytes[i]);
      return list;
    }
    default:
      return nullptr;
  }
}

}  // namespace

void SqliteDatabase::Closer::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

std::expected<SqliteDatabase, std::string> SqliteDatabase::open(const std::filesystem::path& file) {
  if (auto folder = platform::create_private_folders(file.parent_path()); !folder)
    return std::unexpected("unable to create the database folder " + folder.error());

  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  std::unique_ptr<sqlite3, Closer> db(raw);
  if (rc != SQLITE_OK) return std::unexpected(database_error(db.get(), rc));

  sqlite3* d = db.get();
  sqlite3_extended_result_codes(d, 1);
  // Page statements must not be able to corrupt the file (writable_schema and friends), load native
  // code, run functions a crafted schema names, hand native addresses in or out, or reach a second
  // database file.
  constexpr std::pair<int, int> kSettings[] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                               {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
                                               {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
                                               {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}};
  for (const auto& [option, value] : kSettings) {
    if (const int set = sqlite3_db_config(d, option, value, nullptr); set != SQLITE_OK)
      return std::unexpected(database_error(d, set));
  }
  if (const int set = sqlite3_set_authorizer(d, authorize, nullptr); set != SQLITE_OK)
    return std::unexpected(database_error(d, set));
  sqlite3_limit(d, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_busy_timeout(d, kBusyTimeoutMs);

  SqliteDatabase database(std::move(db));
  auto mode = database.select("PRAGMA journal_mode=WAL", nullptr);
  if (!mode) return std::unexpected(mode.error());
  if (mode->empty() || mode->at(0).value("journal_mode", "") != "wal")
    return std::unexpected("the database could not be switched to write-ahead logging");
  if (auto fk = database.execute("PRAGMA foreign_keys=ON", nullptr); !fk) return std::unexpected(fk.error());
  return database;
}

bool SqliteDatabase::file_gone() {
  sqlite3* d = db_.get();
  int moved = 0;
  if (sqlite3_file_control(d, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) return true;
  const std::string wal = main_file_path(d) + "-wal";
  struct stat status {};
  if (::stat(wal.c_str(), &status) != 0) return wal_.has_value();
  const FileIdentity now{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  if (!wal_) wal_ = now;
  return *wal_ != now;
}

std::expected<void, std::string> SqliteDatabase::writable(sqlite3_stmt* stmt) {
  if (sqlite3_stmt_readonly(stmt) != 0 || !file_gone()) return {};
  const std::string path = main_file_path(db_.get());
  std::fprintf(stderr, "[sql] the database file %s was deleted or replaced while open: writes are refused\n",
               path.c_str());
  return std::unexpected(std::string(kDatabaseGone) + path);
}

void SqliteDatabase::stop_statements_when(const std::atomic<bool>& stop) {
  // SQLite only reads the flag; the const_cast is for its void* parameter.
  sqlite3_progress_handler(db_.get(), kProgressSteps, stop_when_set,
                           const_cast<void*>(static_cast<const void*>(&stop)));
}

std::expected<nlohmann::json, std::string> SqliteDatabase::execute(std::string_view query,
                                                                   const nlohmann::json& values) {
  sqlite3* d = db_.get();
  auto stmt = prepare_bound(d, query, values);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto allowed = writable(stmt->get()); !allowed) return std::unexpected(allowed.error());

  // sqlite3_changes() keeps the count of the last INSERT/UPDATE/DELETE across DDL statements, so a
  // CREATE TABLE after an INSERT would report the insert's rows. The total only moves when this
  // statement changed rows; then changes() is this statement's own count (trigger rows excluded).
  const auto total_before = sqlite3_total_changes64(d);
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return std::unexpected(database_error(d, rc));
  const auto rows = sqlite3_total_changes64(d) != total_before ? sqlite3_changes64(d) : 0;
  return nlohmann::json::array({rows, sqlite3_last_insert_rowid(d)});
}

std::expected<nlohmann::json, std::string> SqliteDatabase::select(std::string_view query,
                                                                  const nlohmann::json& values) {
  sqlite3* d = db_.get();
  auto stmt = prepare_bound(d, query, values);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto allowed = writable(stmt->get()); !allowed) return std::unexpected(allowed.error());

  const int columns = sqlite3_column_count(stmt->get());
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    const char* n = sqlite3_column_name(stmt->get(), c);
    names.push_back(valid_utf8(n ? n : ""));
  }
  auto rows = nlohmann::json::array();
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    auto row = nlohmann::json::object();
    for (int c = 0; c < columns; ++c) row[names[static_cast<std::size_t>(c)]] = column_value(stmt->get(), c);
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return std::unexpected(database_error(d, rc));
  return rows;
}

}  // namespace tq::sql
