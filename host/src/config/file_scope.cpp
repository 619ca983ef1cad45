/*
 * Decides whether a path may be touched. The text is resolved first; then the deny rule overrules
 * both the folder rules and the picked files. The configured folders are resolved again at each
 * judgement, so a link changed during the run is followed to its current target.
 */
#include "config/file_scope.hpp"

#include <array>

namespace tq::config {
namespace {

// Folder rules of the scope, judged on normalised folders (the user's folders may themselves be links).
std::filesystem::path normalized_or_empty(const std::filesystem::path& folder) {
  // An empty or unresolvable folder becomes an empty path, which is_within matches with nothing,
  // so an allow rule for it admits nothing.
  if (folder.empty()) return {};
  auto n = normalize_path(folder.native());
  return n ? *n : std::filesystem::path{};
}

}  // namespace

std::expected<std::filesystem::path, std::string> normalize_path(std::string_view path) {
  std::string error;
  auto resolved = resolve_path(path, error);
  if (!resolved) return std::unexpected(std::move(error));
  return std::move(*resolved);
}

std::string forbidden_path(std::string_view path) { return "forbidden path: " + std::string(path); }

FileAccessScope::FileAccessScope(ScopeFolders folders) : folders_(std::move(folders)) {}

bool FileAccessScope::denied(const std::filesystem::path& normalized) const {
  // $APPLOCALDATA/<webview>/**: everything below the webview's profile folder.
  const auto webview = normalized_or_empty(folders_.webview_data);
  // The profile folder itself passes this rule; only paths below it are refused.
  return !webview.empty() && normalized != webview && is_within(normalized, webview);
}

bool FileAccessScope::allowed(const std::filesystem::path& normalized) const {
  const std::array<std::filesystem::path, 5> folders{
      folders_.app_data,                   // $APPCONFIG, $APPCONFIG/**
      folders_.app_data,                   // $APPDATA, $APPDATA/**
      folders_.app_local_data,             // $APPLOCALDATA, $APPLOCALDATA/**
      folders_.app_local_data,             // $APPCACHE, $APPCACHE/**
      folders_.app_local_data / "logs",    // $APPLOG, $APPLOG/**
  };
  for (const auto& folder : folders)
    if (is_within(normalized, normalized_or_empty(folder))) return true;
  // The lock covers only the picked set, because no method changes the folders after construction.
  std::lock_guard lock(mutex_);
  return picked_.contains(normalized);
}

std::expected<std::filesystem::path, std::string> FileAccessScope::check(std::string_view path) const {
  auto normalized = normalize_path(path);
  // Each refusal gives the same text, so the resolver's own reason is dropped here.
  if (!normalized || denied(*normalized) || !allowed(*normalized)) return std::unexpected(forbidden_path(path));
  return *normalized;
}

void FileAccessScope::allow_file(std::string_view path) {
  auto normalized = normalize_path(path);
  if (!normalized) return;
  std::lock_guard lock(mutex_);
  picked_.insert(std::move(*normalized));
}

bool FileAccessScope::covers_denied(const std::filesystem::path& normalized) const {
  const auto webview = normalized_or_empty(folders_.webview_data);
  // The arguments are swapped compared with the deny rule: "/a" covers a profile at "/a/web".
  return !webview.empty() && is_within(webview, normalized);
}

}  // namespace tq::config
