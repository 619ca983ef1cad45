#pragma once
// What the file-system plugin may touch: the program's own folders and, for the rest of the run, the
// files the user picked in a dialog. Paths are normalised before they are judged, so neither ".." nor
// a symbolic link inside an allowed folder reaches outside it; callers then work on the normalised path.

#include <expected>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "config/file_scope_paths.hpp"

namespace tq::config {

// resolve_path as a result value.
[[nodiscard]] std::expected<std::filesystem::path, std::string> normalize_path(std::string_view path);

[[nodiscard]] std::string forbidden_path(std::string_view path);

// The folders behind the scope's folder variables.
struct ScopeFolders {
  std::filesystem::path app_data;        // $APPCONFIG and $APPDATA: the AppDataFolder
  std::filesystem::path app_local_data;  // $APPLOCALDATA and $APPCACHE; $APPLOG is its "logs"
  std::filesystem::path webview_data;    // the webview's own profile inside app_local_data: denied
};

class FileAccessScope {
 public:
  explicit FileAccessScope(ScopeFolders folders);

  // The normalised path when `path` may be touched; "forbidden path: " + path when not.
  [[nodiscard]] std::expected<std::filesystem::path, std::string> check(std::string_view path) const;

  // Admits one exact file (a dialog's answer) until the program ends. Deny rules still win.
  void allow_file(std::string_view path);

  // True when a denied folder lies at or below `normalized` (so removing it recursively would reach one).
  [[nodiscard]] bool covers_denied(const std::filesystem::path& normalized) const;

  [[nodiscard]] const ScopeFolders& folders() const { return folders_; }

 private:
  [[nodiscard]] bool denied(const std::filesystem::path& normalized) const;
  [[nodiscard]] bool allowed(const std::filesystem::path& normalized) const;

  ScopeFolders folders_;
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> picked_;
};

}  // namespace tq::config
