/*
 * Clears the listed webview variables through a caller-supplied remover, which decides how each
 * removal is done.
 */
#include "lib/environment.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tq::lib {

std::expected<void, std::string> remove_from_process_env(const std::string& name) {
  if (::unsetenv(name.c_str()) != 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

std::expected<void, std::string> remove_webview_variables(const EnvRemover& remove) {
  for (const auto name : kRemovedVariables) {
    const std::string text(name);
    // Stopping here leaves earlier removals in effect; the variables after the failed one are not
    // tried.
    if (auto removed = remove(text); !removed)
      return std::unexpected("failed to remove environment variable `\"" + text + "\"`: " + removed.error());
  }
  return {};
}

}  // namespace tq::lib
