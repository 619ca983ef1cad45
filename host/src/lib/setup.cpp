#include "lib/setup.hpp"

#include "config/product_config.hpp"

namespace tq::lib {

std::optional<std::filesystem::path> app_data_dir(const platform::KnownFolders& folders) {
  auto base = folders.roaming_app_data();
  if (!base) return std::nullopt;
  return *base / std::string(config::product_config().identifier);
}

std::optional<std::filesystem::path> app_local_data_dir(const platform::KnownFolders& folders) {
  auto base = folders.local_app_data();
  if (!base) return std::nullopt;
  return *base / std::string(config::product_config().identifier);
}

std::expected<void, std::string> setup_app(framework::AppHandle&, const platform::KnownFolders& folders) {
  if (!app_data_dir(folders)) return std::unexpected(std::string("unknown path"));
  // The update state and its check loop register here once the updates module lands.
  return {};
}

}  // namespace tq::lib
