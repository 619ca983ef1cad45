#pragma once
// The gate in front of the SQL plugin. The page may use exactly one database, DATABASE_URL, through the
// five commands load/select/execute/execute_many/close, and never with ATTACH, DETACH, VACUUM,
// LOAD_EXTENSION or the temp_store_directory and data_store_directory pragmas in a statement (in any
// statement of an execute_many). Everything else is answered with the JSON string "SqlRefused" and never reaches SQLite.

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/plugin.hpp"

namespace tq::sql {

inline constexpr std::string_view kDatabaseUrl = "sqlite:tallyquill.db";
inline constexpr std::string_view kSqlRefused = "SqlRefused";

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

 private:
  std::unique_ptr<framework::Plugin> inner_;
};

}  // namespace tq::sql
