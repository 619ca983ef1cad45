#pragma once
// The setup hook: runs once on the main thread after the main window exists.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "platform/known_folders.hpp"
#include "plugins/app_folders.hpp"

namespace tq::lib {

// The data folders, computed in one place (the plugins' base directories use the same):
// app_data_dir is the AppDataFolder, none when the roaming folder cannot be obtained;
// app_local_data_dir is the webview's storage folder.
using plugins::app_data_dir;
using plugins::app_local_data_dir;

// Fails with "unknown path" when the data folder cannot be resolved.
[[nodiscard]] std::expected<void, std::string> setup_app(framework::AppHandle& app,
                                                         const platform::KnownFolders& folders);

}  // namespace tq::lib
