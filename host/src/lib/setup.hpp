#pragma once
// The setup hook: runs once on the main thread after the main window exists.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "platform/known_folders.hpp"
#include "plugins/app_folders.hpp"
#include "updates/program_updates.hpp"
#include "updates/updates_host.hpp"

namespace tq::lib {

// The data folders, computed in one place (the plugins' base directories use the same):
// app_data_dir is the AppDataFolder, none when the roaming folder cannot be obtained;
// app_local_data_dir is the webview's storage folder.
using plugins::app_data_dir;
using plugins::app_local_data_dir;

// Starts the update check loop of the registered host (the program's: on the asynchronous run time).
using UpdateLoopStarter = std::function<void(std::shared_ptr<updates::UpdatesHost>)>;

// Fails with "unknown path" when the data folder cannot be resolved. Otherwise registers the
// UpdatesHost and starts its check loop.
[[nodiscard]] std::expected<void, std::string> setup_app(
    framework::AppHandle& app, const platform::KnownFolders& folders,
    const UpdateLoopStarter& start_update_loop = updates::start_update_check_loop);

}  // namespace tq::lib
