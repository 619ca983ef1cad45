#pragma once
// Creating the user's data folders so that only the user can enter them: a folder holds every
// cheque the user printed. On Windows the per-user known folders already carry such rights.

#include <expected>
#include <filesystem>
#include <string>

namespace tq::platform {

// Creates every missing folder of `folder` (the ancestors too) with mode 0700; folders that exist
// keep their mode. The error is the system's text for what failed.
[[nodiscard]] std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

}  // namespace tq::platform
