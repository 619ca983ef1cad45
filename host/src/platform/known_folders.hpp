#pragma once
// The per-user folders the program keeps its data in. Linux maps the roaming application-data
// folder to $XDG_CONFIG_HOME (else ~/.config) and the local one to $XDG_CACHE_HOME (else ~/.cache).

#include <filesystem>
#include <optional>

#include "platform/environment.hpp"

namespace tq::platform {

class KnownFolders {
 public:
  virtual ~KnownFolders() = default;
  [[nodiscard]] virtual std::optional<std::filesystem::path> roaming_app_data() const = 0;
  [[nodiscard]] virtual std::optional<std::filesystem::path> local_app_data() const = 0;
};

class XdgKnownFolders final : public KnownFolders {
 public:
  // Reads variables through `getenv` (the process environment by default) so tests can drive it.
  using GetEnv = platform::GetEnv;
  XdgKnownFolders() : XdgKnownFolders(process_env) {}
  explicit XdgKnownFolders(GetEnv getenv) : getenv_(std::move(getenv)) {}

  [[nodiscard]] std::optional<std::filesystem::path> roaming_app_data() const override;
  [[nodiscard]] std::optional<std::filesystem::path> local_app_data() const override;

 private:
  [[nodiscard]] std::optional<std::filesystem::path> resolve(const char* variable, const char* home_fallback) const;
  GetEnv getenv_;
};

}  // namespace tq::platform
