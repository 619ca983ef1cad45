#pragma once
// The asset scheme's provider: the embedded asset table.

#include "framework/app.hpp"

namespace tq::lib {

[[nodiscard]] framework::AssetProvider asset_provider();

}  // namespace tq::lib
