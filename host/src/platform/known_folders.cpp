#include "platform/known_folders.hpp"

namespace tq::platform {

std::optional<std::filesystem::path> XdgKnownFolders::resolve(const char* variable, const char* home_fallback) const {
  // A relative XDG value is invalid and ignored, as the XDG base-directory rules say.
  if (auto value = getenv_(variable); value && !value->empty() && std::filesystem::path(*value).is_absolute())
    return std::filesystem::path(*value);
  if (auto home = getenv_("HOME"); home && !home->empty() && std::filesystem::path(*home).is_absolute())
    return std::filesystem::path(*home) / home_fallback;
  return std::nullopt;
}

std::optional<std::filesystem::path> XdgKnownFolders::roaming_app_data() const {
  return resolve("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> XdgKnownFolders::local_app_data() const {
  return resolve("XDG_CACHE_HOME", ".cache");
}

}  // namespace tq::platform
