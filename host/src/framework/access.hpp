#pragma once
// The access check every page command passes before it runs (plugin commands and the program's own).

#include <expected>
#include <functional>
#include <string>

#include "framework/command.hpp"
#include "framework/plugin.hpp"

namespace tq::framework {

// Answers the grant that admits `call`, or the rejection text the page receives.
using AccessCheck = std::function<std::expected<Grant, std::string>(const CommandCall&)>;

// Admits calls from the window "main" on the asset origin, and nothing else.
[[nodiscard]] std::expected<Grant, std::string> default_access_check(const CommandCall& call);

}  // namespace tq::framework
