#pragma once
// The setup hook: runs once on the main thread after the main window exists.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/product_config.hpp"
#include "framework/app.hpp"
#include "lib/shell_commands.hpp"
#include "platform/known_folders.hpp"
#include "plugins/app_folders.hpp"
#include "updates/bundle_type.hpp"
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

// What the hook takes from the program; tests replace any of it.
struct SetupServices {
  UpdateLoopStarter start_update_loop = updates::start_update_check_loop;
  std::string running_version = config::product_info().version.text();
  updates::InstallMode install_mode = updates::program_install_mode();
  ErrorWriter write_error = write_to_stderr;
};

// Fails with "unknown path" when the data folder cannot be resolved (nothing registered, nothing
// started). Otherwise reads and deletes "update-pending.json", registers the UpdatesHost with the
// status that record gives, and starts its check loop.
[[nodiscard]] std::expected<void, std::string> setup_app(framework::AppHandle& app,
                                                         const platform::KnownFolders& folders,
                                                         const SetupServices& services = {});

}  // namespace tq::lib
