/*
 * Adapts config::serve_asset to the provider type, passing the URI through unchanged.
 */
#include "lib/assets.hpp"

#include "config/asset_serving.hpp"

namespace tq::lib {

framework::AssetProvider asset_provider() {
  return [](std::string_view uri) { return config::serve_asset(uri); };
}

}  // namespace tq::lib
