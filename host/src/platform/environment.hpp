#pragma once
// Reading environment variables through a function, so that what reads them can be tested with any
// environment.

#include <functional>
#include <optional>
#include <string>

namespace tq::platform {

// The value of a variable, or none when it is not set.
using GetEnv = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
[[nodiscard]] std::optional<std::string> process_env(const char* name);

}  // namespace tq::platform
