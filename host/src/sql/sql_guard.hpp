#pragma once
// The gate in front of the SQL plugin. The page may use exactly one database, DATABASE_URL, through the
// five commands load/select/execute/execute_many/close, and never with ATTACH, DETACH, VACUUM,
// LOAD_EXTENSION or the temp_store_directory and data_store_directory pragmas in a statement (in any
// statement of an execute_many), nor set the pragmas the program's own statements depend on
// (journal_mode and the others of forbidden_words.hpp). Everything else is answered with the JSON
// string "SqlRefused" and never reaches SQLite; an execute_many list past its caps is answered with
// kStatementListRefused before anything in it is looked at.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/plugin.hpp"

namespace tq::sql {

inline constexpr std::string_view kDatabaseUrl = "sqlite:tallyquill.db";
inline constexpr std::string_view kSqlRefused = "SqlRefused";

// The caps of one execute_many. The page's largest list, a new database's whole schema, is 26
// statements in an 8 KB body; a list is held whole and runs as one job of the database's worker,
// so one without bounds held the host's memory and every other statement of the page hostage.
inline constexpr std::size_t kMaxListStatements = 1000;
inline constexpr std::size_t kMaxListBodyBytes = 1024 * 1024;
inline constexpr std::string_view kStatementListRefused =
    "SqlRefused: execute_many takes at most 1000 statements in at most 1 MiB";

// The member "query" of an arguments object, or null when there is none.
[[nodiscard]] const nlohmann::json* find_query_argument(const nlohmann::json& arguments);

// Whether `command` (the part after "plugin:sql|") with `arguments` may pass to the SQL plugin.
// `arguments` is null for a raw byte body, which is never admitted.
[[nodiscard]] bool sql_invoke_admitted(std::string_view command, const nlohmann::json& arguments);

// Wraps the SQL plugin: every request passes `sql_invoke_admitted` first. Stateless.
class SqlGuard final : public framework::Plugin {
 public:
  explicit SqlGuard(std::unique_ptr<framework::Plugin> inner);

  [[nodiscard]] std::string_view name() const override;
  void handle(const framework::CommandCall& call, std::string_view command, const framework::Grant& grant,
              framework::Responder reply) override;
  // execute_many's body cap, so the channel stops reading a larger body instead of holding it.
  [[nodiscard]] std::optional<framework::BodyLimit> body_limit(std::string_view command) const override;

 private:
  std::unique_ptr<framework::Plugin> inner_;
};

}  // namespace tq::sql
