/*
 * Decides from a command's name and JSON arguments whether the wrapped plugin gets to see a
 * request, and answers refused ones itself. `handle` applies the list caps first, then
 * `sql_invoke_admitted`, which picks the checks by command and runs the word scans over each query
 * text. Only a call that passes both goes on, with its responder, to the inner plugin.
 */
#include "sql/sql_guard.hpp"

#include <algorithm>
#include <utility>

#include "sql/forbidden_words.hpp"

namespace tq::sql {
namespace {

// A null pointer stands for a missing member. The type is tested first because `get_ref` throws on
// a value that is not a string.
bool is_database_url(const nlohmann::json* db) { return db && db->is_string() && db->get_ref<const std::string&>() == kDatabaseUrl; }

bool clean_query(const nlohmann::json* query) {
  if (!query || !query->is_string()) return false;
  const auto& text = query->get_ref<const std::string&>();
  return !sql_has_forbidden_word(text) && !sql_sets_fixed_pragma(text);
}

// Past the caps: judged on sizes alone, before any statement is read.
bool list_too_big(const framework::CommandCall& call) {
  if (call.body.size() > kMaxListBodyBytes) return true;
  // A body within the byte cap but without an argument object passes here, so
  // `sql_invoke_admitted` refuses it with the general answer.
  if (!call.args.is_object()) return false;
  const auto list = call.args.find("statements");
  return list != call.args.end() && list->is_array() && list->size() > kMaxListStatements;
}

}  // namespace

const nlohmann::json* find_query_argument(const nlohmann::json& arguments) {
  if (!arguments.is_object()) return nullptr;
  auto it = arguments.find("query");
  return it == arguments.end() ? nullptr : &*it;
}

bool sql_invoke_admitted(std::string_view command, const nlohmann::json& arguments) {
  if (!arguments.is_object()) return false;
  auto db_it = arguments.find("db");
  const nlohmann::json* db = db_it == arguments.end() ? nullptr : &*db_it;

  // A missing or null `db` is let through because the plugin reads it as every open database;
  // "sqlite:other.db" is refused.
  if (command == "close") return db == nullptr || db->is_null() || is_database_url(db);
  if (command == "load") return is_database_url(db);
  if (command == "select" || command == "execute") {
    if (!is_database_url(db)) return false;
    return clean_query(find_query_argument(arguments));
  }
  if (command == "execute_many") {
    if (!is_database_url(db)) return false;
    auto list = arguments.find("statements");
    // The empty list needs its own test: `all_of` is true for an empty range and would admit it.
    if (list == arguments.end() || !list->is_array() || list->empty()) return false;
    return std::ranges::all_of(*list, [](const nlohmann::json& statement) { return clean_query(find_query_argument(statement)); });
  }
  // Commands not listed above are refused, so one added to the plugin stays unreachable until it
  // gets a branch here.
  return false;
}

SqlGuard::SqlGuard(std::unique_ptr<framework::Plugin> inner) : inner_(std::move(inner)) {}

std::string_view SqlGuard::name() const { return inner_->name(); }

std::optional<framework::BodyLimit> SqlGuard::body_limit(std::string_view command) const {
  if (command != "execute_many") return std::nullopt;
  return framework::BodyLimit{kMaxListBodyBytes, std::string(kStatementListRefused)};
}

void SqlGuard::handle(const framework::CommandCall& call, std::string_view command, const framework::Grant& grant,
                      framework::Responder reply) {
  if (command == "execute_many" && list_too_big(call)) {
    reply.reject(std::string(kStatementListRefused));
    return;
  }
  if (!sql_invoke_admitted(command, call.args)) {
    reply.reject(std::string(kSqlRefused));
    return;
  }
  inner_->handle(call, command, grant, std::move(reply));
}

}  // namespace tq::sql
