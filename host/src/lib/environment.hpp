#pragma once
// The webview runtime's environment variables that start-up removes before anything else runs.

#include <array>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tq::lib {

inline constexpr std::array<std::string_view, 8> kRemovedVariables = {
    "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
    "WEBVIEW2_USER_DATA_FOLDER",             "WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",
    "WEBVIEW2_RELEASE_CHANNELS",             "WEBVIEW2_CHANNEL_SEARCH_KIND",
    "WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER",     "WEBVIEW2_WAIT_FOR_SCRIPT_DEBUGGER",
};

// Removes one variable; an absent variable is no error. The error is the system's text.
using EnvRemover = std::function<std::expected<void, std::string>(const std::string& name)>;

// Removes the variable from this process's environment (unsetenv).
[[nodiscard]] std::expected<void, std::string> remove_from_process_env(const std::string& name);

// Removes the eight variables in order and stops at the first failure, answering its line:
// failed to remove environment variable `"NAME"`: <system error>
[[nodiscard]] std::expected<void, std::string> remove_webview_variables(const EnvRemover& remove);

}  // namespace tq::lib
