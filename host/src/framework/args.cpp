/*
 * Reads one string argument and turns a missing key or a wrong type into the framework's error
 * text.
 */
#include "framework/args.hpp"

namespace tq::framework {
namespace {

std::string json_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace

std::expected<std::string, std::string> string_arg(const CommandCall& call, const char* key) {
  // Arguments can be null for byte-body commands, so the lookup runs only on an object; other
  // values count as a missing key.
  const auto it = call.args.is_object() ? call.args.find(key) : call.args.end();
  if (!call.args.is_object() || it == call.args.end())
    return std::unexpected(invalid_args(key, call.name, missing_key(call.name, key)));
  // A key that holds null is present, so it fails here: "invalid type: null, expected a string".
  if (!it->is_string())
    return std::unexpected(invalid_args(key, call.name, "invalid type: " + json_kind(*it) + ", expected a string"));
  return it->get<std::string>();
}

}  // namespace tq::framework
