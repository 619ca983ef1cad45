#pragma once
// The program's folders as the page names them (base directories of the fs and path plugins), and the
// one FileAccessScope of the run that the fs and dialog plugins share.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "config/file_scope.hpp"
#include "platform/known_folders.hpp"

namespace tq::plugins {

// The webview's own profile inside the local-data folder; the file scope denies everything below it.
inline constexpr std::string_view kWebviewDataFolderName = "EBWebView";

struct AppFolders {
  std::filesystem::path app_data;        // AppDataFolder: roaming application data + identifier
  std::filesystem::path app_local_data;  // local application data + identifier
};

// The per-user folder for the database, "assets", "update-pending.json" and "backups": the roaming
// application-data folder joined with the product identifier; none when it cannot be obtained.
[[nodiscard]] std::optional<std::filesystem::path> app_data_dir(const platform::KnownFolders& known);

// The webview's storage folder: the local application-data folder joined with the identifier.
[[nodiscard]] std::optional<std::filesystem::path> app_local_data_dir(const platform::KnownFolders& known);

// Both folders; none when either cannot be resolved.
[[nodiscard]] std::optional<AppFolders> app_folders(const platform::KnownFolders& known);

[[nodiscard]] config::ScopeFolders scope_folders(const AppFolders& folders);

// A base directory by the name the page uses: "AppData", "AppConfig", "AppLocalData", "AppCache",
// "AppLog". None for any other name.
[[nodiscard]] std::optional<std::filesystem::path> base_directory(const AppFolders& folders, std::string_view name);

// The run's FileAccessScope, built from the user's known folders on first use. It only grows (by the
// dialog plugin's allow_file) and lives until the program ends.
[[nodiscard]] std::shared_ptr<config::FileAccessScope> program_file_scope();
[[nodiscard]] std::optional<AppFolders> program_app_folders();

}  // namespace tq::plugins
