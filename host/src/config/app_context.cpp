/*
 * Gathers the compiled-in product settings and the two handles from start-up into one context,
 * then translates its window settings into the framework's options. build_app_context comes first,
 * as main_window_options reads the context it returns.
 */
#include "config/app_context.hpp"

namespace tq::config {

AppContext build_app_context(AppContextInputs inputs) {
  AppContext context;
  context.product = product_config();
  context.info = product_info();
  context.access_check = std::move(inputs.access_check);
  // Only the address is kept, so the pixels have to outlive the context.
  context.icon = &window_icon();
  context.assets = std::move(inputs.assets);
  return context;
}

framework::WindowOptions main_window_options(const AppContext& context) {
  const MainWindowConfig& window = context.product.main_window;
  framework::WindowOptions options;
  options.label = std::string(window.label);
  options.url = std::string(window.url);
  options.title = std::string(window.title);
  options.width = window.width;
  options.height = window.height;
  options.min_width = window.min_width;
  options.min_height = window.min_height;
  options.center = window.center;
  options.drag_drop_enabled = window.drag_drop_enabled;
  // Without an icon the options keep their default one. Otherwise the pixels are copied, so the
  // options do not depend on the context afterwards.
  if (context.icon != nullptr) {
    options.icon.width = kWindowIconSize;
    options.icon.height = kWindowIconSize;
    options.icon.rgba.assign(context.icon->begin(), context.icon->end());
  }
  return options;
}

}  // namespace tq::config
