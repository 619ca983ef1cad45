#pragma once
// The program's updater component: the feed request and the installer download over libcurl
// (https only, also after redirects), the release signature checked with libsodium.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/update_target.hpp"
#include "updates/updater.hpp"

namespace tq::updates {

struct CurlUpdaterOptions {
  // Trust only this CA file (tests); none: the system's certificate store. Never from the environment.
  std::optional<std::filesystem::path> ca_file;
  std::string target = std::string(platform::kUpdateTarget);
  // A release description is a few kilobytes; a larger answer is refused.
  std::size_t max_description_bytes = 1024 * 1024;
};

[[nodiscard]] CheckerFactory make_curl_updater(CurlUpdaterOptions options = {});

}  // namespace tq::updates
