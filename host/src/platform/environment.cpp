/*
 * Copies the value out of getenv's storage; a variable set to nothing gives an empty string, not
 * none.
 */
#include "platform/environment.hpp"

#include <cstdlib>

namespace tq::platform {

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace tq::platform
