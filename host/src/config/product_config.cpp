/*
 * Hands out the compiled-in settings by value; they come from the member defaults in the header,
 * except the updater's public key, which product_config fills in.
 */
#include "config/product_config.hpp"

#include "config/updater_pubkey.hpp"

namespace tq::config {

nlohmann::json UpdaterConfig::to_json() const {
  return {
      {"pubkey", std::string(pubkey)},
      {"requireSignedVersion", require_signed_version},
      {"windows", {{"installMode", std::string(windows_install_mode)}}},
  };
}

std::string SemanticVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

ProductConfig product_config() {
  ProductConfig config;
  config.updater.pubkey = kUpdaterPubkey;
  return config;
}

ProductInfo product_info() { return ProductInfo{}; }

}  // namespace tq::config
