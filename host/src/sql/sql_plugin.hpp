#pragma once
// The SQL plugin: "plugin:sql|load", "select", "execute", "execute_many", "close" on SQLite files in one
// data folder. "execute_many" runs a list of {query, values} statements as executes, in order, in one go.
// It admits any plain file name; the guard in front of it (sql_guard.hpp) narrows the page to its one
// database. Each loaded database has its own connection and worker thread (sql_connection.hpp).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/plugin.hpp"

namespace tq::sql {

class SqlConnection;

// The databases the SQL plugin holds open, by URL. Shared with the host's own code that must close
// them: installing an update closes every one before it copies the files.
class SqlConnections {
 public:
  // Closes every open database once the statements queued before it have run, then calls `closed`
  // (on a database's worker, or at once when none is open). A later "load" opens a database again.
  void close_all(std::move_only_function<void()> closed);

 private:
  friend class SqlPlugin;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SqlConnection>, std::less<>> open_;
};

class SqlPlugin final : public framework::Plugin {
 public:
  // `data_folder` holds the database files ("sqlite:tallyquill.db" is data_folder/"tallyquill.db").
  explicit SqlPlugin(std::filesystem::path data_folder,
                     std::shared_ptr<SqlConnections> connections = std::make_shared<SqlConnections>());
  ~SqlPlugin() override;

  [[nodiscard]] std::string_view name() const override { return "sql"; }
  void handle(const framework::CommandCall& call, std::string_view command, const framework::Grant& grant,
              framework::Responder reply) override;

 private:
  void load(const nlohmann::json& args, framework::Responder reply);
  void run(const nlohmann::json& args, bool select, framework::Responder reply);
  void execute_many(const nlohmann::json& args, framework::Responder reply);
  void close(const nlohmann::json& args, framework::Responder reply);

  std::filesystem::path data_folder_;
  std::shared_ptr<SqlConnections> connections_;
};

// The SQL plugin behind its guard, as the program registers it.
[[nodiscard]] std::unique_ptr<framework::Plugin> make_guarded_sql_plugin(
    std::filesystem::path data_folder, std::shared_ptr<SqlConnections> connections = std::make_shared<SqlConnections>());

}  // namespace tq::sql
