/*
 * Joins the per-user base folders with the product identifier, and derives from the pair both the
 * directories the page can name and the folders of the file scope. The program-wide functions do
 * this once, on first call, and hand out the kept result from then on; the others compute afresh
 * from their arguments.
 */
#include "plugins/app_folders.hpp"

#include <string>
#include <utility>

#include "config/product_config.hpp"
#include "framework/immortal.hpp"

namespace tq::plugins {

namespace {

std::optional<std::filesystem::path> with_identifier(std::optional<std::filesystem::path> base) {
  if (!base) return std::nullopt;
  return *base / std::string(config::product_config().identifier);
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir(const platform::KnownFolders& known) {
  return with_identifier(known.roaming_app_data());
}

std::optional<std::filesystem::path> app_local_data_dir(const platform::KnownFolders& known) {
  return with_identifier(known.local_app_data());
}

std::optional<AppFolders> app_folders(const platform::KnownFolders& known) {
  auto data = app_data_dir(known);
  auto local = app_local_data_dir(known);
  if (!data || !local) return std::nullopt;
  return AppFolders{std::move(*data), std::move(*local)};
}

config::ScopeFolders scope_folders(const AppFolders& folders) {
  return {folders.app_data, folders.app_local_data, folders.app_local_data / kWebviewDataFolderName};
}

// Names match exactly, case included. AppConfig is the same folder as AppData, and AppCache the
// same as AppLocalData, so a file written under one name appears under the other.
std::optional<std::filesystem::path> base_directory(const AppFolders& folders, std::string_view name) {
  if (name == "AppData" || name == "AppConfig") return folders.app_data;
  if (name == "AppLocalData" || name == "AppCache") return folders.app_local_data;
  if (name == "AppLog") return folders.app_local_data / "logs";
  return std::nullopt;
}

// Both live until the process is gone: file work still running on the blocking pool at exit reads them.
std::optional<AppFolders> program_app_folders() {
  // A failed lookup is kept as well: none on the first call means none for the rest of the run.
  static framework::Immortal<std::optional<AppFolders>> folders(app_folders(platform::XdgKnownFolders()));
  return *folders;
}

std::shared_ptr<config::FileAccessScope> program_file_scope() {
  // With no known folders the scope admits nothing but picked files.
  static framework::Immortal<std::shared_ptr<config::FileAccessScope>> scope(std::make_shared<config::FileAccessScope>(
      program_app_folders() ? scope_folders(*program_app_folders()) : config::ScopeFolders{}));
  // Callers share one scope object, so a file allowed through one holder is admitted for the
  // others.
  return *scope;
}

}  // namespace tq::plugins
