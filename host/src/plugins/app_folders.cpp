#include "plugins/app_folders.hpp"

namespace tq::plugins {

std::optional<AppFolders> app_folders(const platform::KnownFolders& known) {
  auto roaming = known.roaming_app_data();
  auto local = known.local_app_data();
  if (!roaming || !local) return std::nullopt;
  return AppFolders{*roaming / kAppIdentifier, *local / kAppIdentifier};
}

config::ScopeFolders scope_folders(const AppFolders& folders) {
  return {folders.app_data, folders.app_local_data, folders.app_local_data / kWebviewDataFolderName};
}

std::optional<std::filesystem::path> base_directory(const AppFolders& folders, std::string_view name) {
  if (name == "AppData" || name == "AppConfig") return folders.app_data;
  if (name == "AppLocalData" || name == "AppCache") return folders.app_local_data;
  if (name == "AppLog") return folders.app_local_data / "logs";
  return std::nullopt;
}

std::optional<AppFolders> program_app_folders() {
  static const std::optional<AppFolders> folders = app_folders(platform::XdgKnownFolders());
  return folders;
}

std::shared_ptr<config::FileAccessScope> program_file_scope() {
  // With no known folders the scope admits nothing but picked files.
  static const auto scope = std::make_shared<config::FileAccessScope>(
      program_app_folders() ? scope_folders(*program_app_folders()) : config::ScopeFolders{});
  return scope;
}

}  // namespace tq::plugins
