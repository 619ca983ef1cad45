#pragma once
// The setup hook: runs once on the main thread after the main window exists.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "platform/known_folders.hpp"

namespace tq::lib {

// The per-user folder for the database, "assets", "update-pending.json" and "backups":
// the roaming application-data folder joined with the identifier; none when it cannot be obtained.
[[nodiscard]] std::optional<std::filesystem::path> app_data_dir(const platform::KnownFolders& folders);

// The webview's storage folder: the local application-data folder joined with the identifier.
[[nodiscard]] std::optional<std::filesystem::path> app_local_data_dir(const platform::KnownFolders& folders);

// Fails with "unknown path" when the data folder cannot be resolved.
[[nodiscard]] std::expected<void, std::string> setup_app(framework::AppHandle& app,
                                                         const platform::KnownFolders& folders);

}  // namespace tq::lib
