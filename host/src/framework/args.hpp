#pragma once
// Reading a command's JSON arguments by key, with the framework's argument error texts.

#include <expected>
#include <string>

#include "framework/command.hpp"

namespace tq::framework {

// The text of the string argument `key`, or "invalid args `key` for command `name`: reason".
[[nodiscard]] std::expected<std::string, std::string> string_arg(const CommandCall& call, const char* key);

}  // namespace tq::framework
