#pragma once
// The product's compiled configuration: identity, the one main window, the updater settings and
// the product information. Constants only; the host reads no configuration at run time.

#include <string_view>

#include <nlohmann/json.hpp>

namespace tq::config {

struct MainWindowConfig {
  std::string_view label = "main";
  std::string_view url = "index.html";
  std::string_view title = "Tallyquill";
  int width = 1280;
  int height = 800;
  int min_width = 1024;
  int min_height = 640;
  bool center = true;
  bool drag_drop_enabled = false;  // drops are the page's own HTML drag-and-drop
  bool create_at_start = true;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool fullscreen = false;
  bool maximized = false;
};

struct UpdaterConfig {
  std::string_view pubkey;  // Base64 of a minisign public-key text (152 characters)
  bool require_signed_version = true;
  std::string_view windows_install_mode = "passive";

  // The plugin settings object under "updater".
  [[nodiscard]] nlohmann::json to_json() const;
};

struct ProductConfig {
  std::string_view product_name = "Tallyquill";
  std::string_view version = "0.2.2";
  std::string_view identifier = "com.tallyquill.app";
  MainWindowConfig main_window;
  bool freeze_prototype = false;
  bool with_global_script_object = false;
  bool local_file_scheme = false;
  UpdaterConfig updater;
};

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  [[nodiscard]] std::string text() const;
};

struct ProductInfo {
  std::string_view name = "Tallyquill";
  SemanticVersion version{0, 2, 2};
  std::string_view authors = "Morvane";
  std::string_view description = "Prints field data onto pre-printed bank cheques";
  std::string_view package_name = "presswick";
};

[[nodiscard]] ProductConfig product_config();
[[nodiscard]] ProductInfo product_info();

}  // namespace tq::config
