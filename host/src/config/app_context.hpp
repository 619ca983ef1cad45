#pragma once
// Everything the framework needs to start the program, assembled once at start-up from constants.

#include "config/product_config.hpp"
#include "config/window_icon.hpp"
#include "framework/access.hpp"
#include "framework/app.hpp"

namespace tq::config {

struct AppContext {
  ProductConfig product;
  ProductInfo info;
  framework::AccessCheck access_check;    // the resolved access policy for page commands
  const WindowIconPixels* icon = nullptr;  // 32 x 32 RGBA
  framework::AssetProvider assets;         // the embedded asset table, served by the asset scheme
};

// The handles start-up passes in: the asset table's server and the access policy's check.
struct AppContextInputs {
  framework::AssetProvider assets;
  framework::AccessCheck access_check;
};

// Builds the context from compiled constants and the given handles. Reads nothing.
[[nodiscard]] AppContext build_app_context(AppContextInputs inputs);

// The framework's window options for the main window of `context`.
[[nodiscard]] framework::WindowOptions main_window_options(const AppContext& context);

}  // namespace tq::config
