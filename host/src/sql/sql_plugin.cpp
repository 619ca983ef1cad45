/*
 * Turns SQL commands into jobs on the worker of the database they name, and answers each through
 * its responder. `load` puts a connection into a map shared with the host, keyed by URL; the
 * statement commands look it up there and are refused when it is absent, so a load has to come
 * first. The map's mutex guards lookups and changes, while statements run later on the worker,
 * which is why each job owns its query, values and reply. Closing takes connections out of the map
 * and lets `close_each` count them down.
 */
#include "sql/sql_plugin.hpp"

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "sql/sql_connection.hpp"
#include "sql/sql_guard.hpp"

namespace tq::sql {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";

// "sqlite:<file name>" → the file in the data folder. Only a plain name: no folders, no way out.
std::optional<std::filesystem::path> database_file(const std::filesystem::path& folder, std::string_view url) {
  if (!url.starts_with(kSqlitePrefix)) return std::nullopt;
  const std::string_view name = url.substr(kSqlitePrefix.size());
  // The explicit length 3 keeps the NUL byte in the set; read as a C string, the literal would end
  // after the backslash. So "sqlite:tallyquill.db" yields "tallyquill.db", while "sqlite:../x.db"
  // fails on its slash and "sqlite::memory:" on its leading colon.
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
      name.starts_with(':'))
    return std::nullopt;
  return folder / std::string(name);
}

// Arguments that are no object, a missing key and a value of another type all give nullopt. A
// result therefore also proves that `args` is an object, which callers rely on when they look up
// further members.
std::optional<std::string> string_member(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string not_loaded(std::string_view db) { return "database " + std::string(db) + " not loaded"; }

// Each database closes on its own worker, after the statements queued before it have run or been
// interrupted as `queued` says; `closed` runs once the last one is closed.
void close_each(std::vector<std::shared_ptr<SqlConnection>> closing, SqlConnection::Queued queued,
                std::move_only_function<void()> closed) {
  if (closing.empty()) return closed();
  struct Pending {
    std::atomic<std::size_t> left;
    std::move_only_function<void()> closed;
  };
  // The count is complete before the first close is posted, so a fast worker cannot reach the end
  // early. `fetch_sub` returns the value before the subtraction: with three databases the jobs see
  // 3, 2 and 1, and the one that sees 1 calls `closed`.
  auto pending = std::make_shared<Pending>(closing.size(), std::move(closed));
  for (auto& connection : closing) {
    // The capture below moves the shared pointer out of `connection`, so the raw pointer is
    // fetched first. From then on the queued job keeps the connection alive.
    auto* worker = connection.get();
    worker->close(queued, [pending, connection = std::move(connection)]() mutable {
      // Dropping the last owner here ends the worker once this job returns.
      connection.reset();
      if (pending->left.fetch_sub(1) == 1) pending->closed();
    });
  }
}

}  // namespace

void SqlConnections::close_all(std::move_only_function<void()> closed) {
  std::vector<std::shared_ptr<SqlConnection>> closing;
  {
    std::lock_guard lock(mutex_);
    // Moving the pointers out leaves null ones for `clear` to destroy, so no connection is torn
    // down under the lock. Statements arriving afterwards find no entry and are answered "not
    // loaded".
    for (auto& [url, connection] : open_) closing.push_back(std::move(connection));
    open_.clear();
  }
  // An update's backup waits for the page's statements rather than cutting its work short.
  close_each(std::move(closing), SqlConnection::Queued::run, std::move(closed));
}

SqlPlugin::SqlPlugin(std::filesystem::path data_folder, std::shared_ptr<SqlConnections> connections)
    : data_folder_(std::move(data_folder)), connections_(std::move(connections)) {}

SqlPlugin::~SqlPlugin() = default;

void SqlPlugin::handle(const framework::CommandCall& call, std::string_view command, const framework::Grant&,
                       framework::Responder reply) {
  if (command == "load") return load(call.args, std::move(reply));
  if (command == "select") return run(call.args, true, std::move(reply));
  if (command == "execute") return run(call.args, false, std::move(reply));
  if (command == "execute_many") return execute_many(call.args, std::move(reply));
  if (command == "close") return close(call.args, std::move(reply));
  reply.reject(framework::command_not_found(call.name));
}

void SqlPlugin::load(const nlohmann::json& args, framework::Responder reply) {
  auto url = string_member(args, "db");
  if (!url) return reply.reject(framework::invalid_args("db", "load", framework::missing_key("load", "db")));
  // Joined to an empty folder, the file name would be relative to the process's working folder, so
  // this is refused before the path is built.
  if (data_folder_.empty()) return reply.reject("unknown path");
  auto file = database_file(data_folder_, *url);
  if (!file) return reply.reject("invalid database url: " + *url);

  std::shared_ptr<SqlConnection> connection;
  {
    std::lock_guard lock(connections_->mutex_);
    // `operator[]` adds a null slot for a new URL, filled below under the same lock, so two loads
    // of one URL cannot each start a connection.
    auto& slot = connections_->open_[*url];
    // A second load of an open database shares its connection; one whose file could not be opened
    // is tried afresh.
    if (!slot || slot->open_failed()) slot = std::make_shared<SqlConnection>(*file);
    connection = slot;
  }
  // The worker opens the file before it takes its first job, so this job sees the outcome. A load
  // that arrives while the file is still being opened shares the connection and gets the same
  // answer.
  connection->post([url = *url, reply = std::move(reply)](ConnectionState& state) mutable {
    if (state.db)
      reply.resolve(url);
    else
      reply.reject(state.error);
  });
}

void SqlPlugin::run(const nlohmann::json& args, bool select, framework::Responder reply) {
  const char* command = select ? "select" : "execute";
  auto url = string_member(args, "db");
  if (!url) return reply.reject(framework::invalid_args("db", command, framework::missing_key(command, "db")));
  auto query = string_member(args, "query");
  if (!query) return reply.reject(framework::invalid_args("query", command, framework::missing_key(command, "query")));
  // `operator[]` on a const object must not be given a missing key, hence the `contains` test.
  // Null binds as zero values, so it suits only statements without parameters.
  nlohmann::json values = args.contains("values") ? args["values"] : nlohmann::json(nullptr);

  std::shared_ptr<SqlConnection> connection;
  {
    std::lock_guard lock(connections_->mutex_);
    // The copied pointer keeps the connection alive after the lock is released, even if a close
    // then removes it from the map. A job posted behind that close finds `state.db` empty and
    // answers with `state.error`.
    if (auto it = connections_->open_.find(*url); it != connections_->open_.end()) connection = it->second;
  }
  if (!connection) return reply.reject(not_loaded(*url));

  connection->post([select, query = std::move(*query), values = std::move(values),
                    reply = std::move(reply)](ConnectionState& state) mutable {
    if (!state.db) return reply.reject(state.error);
    auto answer = select ? state.db->select(query, values) : state.db->execute(query, values);
    if (answer)
      reply.resolve(std::move(*answer));
    else
      reply.reject(answer.error());
  });
}

void SqlPlugin::execute_many(const nlohmann::json& args, framework::Responder reply) {
  auto url = string_member(args, "db");
  if (!url)
    return reply.reject(framework::invalid_args("db", "execute_many", framework::missing_key("execute_many", "db")));
  const auto list = args.find("statements");
  if (list == args.end() || !list->is_array())
    return reply.reject(framework::invalid_args("statements", "execute_many", "expected a list of statements"));
  struct Step {
    std::string query;
    nlohmann::json values;
  };
  std::vector<Step> steps;
  steps.reserve(list->size());
  // The whole list is checked and copied before anything is posted: if the tenth statement lacks
  // its query, none of the first nine runs.
  for (const auto& item : *list) {
    auto query = string_member(item, "query");
    if (!query)
      return reply.reject(framework::invalid_args("statements", "execute_many", "each statement needs its query"));
    steps.push_back({std::move(*query), item.contains("values") ? item["values"] : nlohmann::json(nullptr)});
  }

  std::shared_ptr<SqlConnection> connection;
  {
    std::lock_guard lock(connections_->mutex_);
    if (auto it = connections_->open_.find(*url); it != connections_->open_.end()) connection = it->second;
  }
  if (!connection) return reply.reject(not_loaded(*url));

  // One job on the worker, so nothing the page sends meanwhile runs between them. The first failure
  // ends the run with its own error; what ran before it stays, for the caller's transaction to
  // keep or roll back.
  connection->post([steps = std::move(steps), reply = std::move(reply)](ConnectionState& state) mutable {
    if (!state.db) return reply.reject(state.error);
    // Holds one [rows changed, last insert id] pair per statement, in list order. An INSERT that
    // creates row 7, then an UPDATE of three rows, gives [[1,7],[3,7]].
    auto answers = nlohmann::json::array();
    for (const auto& step : steps) {
      auto answer = state.db->execute(step.query, step.values);
      // The pairs gathered so far are dropped, so the caller gets the error alone. A statement
      // stopped by an interrupting close ends the list here too.
      if (!answer) return reply.reject(answer.error());
      answers.push_back(std::move(*answer));
    }
    reply.resolve(std::move(answers));
  });
}

void SqlPlugin::close(const nlohmann::json& args, framework::Responder reply) {
  std::vector<std::shared_ptr<SqlConnection>> closing;
  {
    std::lock_guard lock(connections_->mutex_);
    auto& open = connections_->open_;
    const auto db = args.is_object() ? args.find("db") : args.end();
    // Without a named database everything open is closed, and with nothing open the answer is
    // still true. A named database that is not open is an error instead.
    if (!args.is_object() || db == args.end() || db->is_null()) {
      for (auto& [url, connection] : open) closing.push_back(std::move(connection));
      open.clear();
    } else if (db->is_string()) {
      auto it = open.find(db->get_ref<const std::string&>());
      if (it == open.end()) return reply.reject(not_loaded(db->get_ref<const std::string&>()));
      // The pointer leaves the map before the entry is erased, so the erase does not destroy the
      // connection; `close_each` receives it after the lock is released.
      closing.push_back(std::move(it->second));
      open.erase(it);
    } else {
      return reply.reject(framework::invalid_args("db", "close", "expected a text or null"));
    }
  }
  // Each database stops what it is running; the page hears back once the last one is closed.
  close_each(std::move(closing), SqlConnection::Queued::interrupt,
             [reply = std::move(reply)]() mutable { reply.resolve(true); });
}

// The guard is the outer layer, so requests meet its checks before `SqlPlugin::handle`. A host
// that passes in its own `connections` can later call `close_all` on the same databases.
std::unique_ptr<framework::Plugin> make_guarded_sql_plugin(std::filesystem::path data_folder,
                                                           std::shared_ptr<SqlConnections> connections) {
  return std::make_unique<SqlGuard>(std::make_unique<SqlPlugin>(std::move(data_folder), std::move(connections)));
}

}  // namespace tq::sql
