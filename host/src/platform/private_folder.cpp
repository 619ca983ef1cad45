#include "platform/private_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace tq::platform {

std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
  // The missing part of the path, innermost last: everything from the first missing ancestor down.
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (auto at = folder; !at.empty(); at = at.parent_path()) {
    if (std::filesystem::exists(at, ec)) break;
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Another process may create the same folder meanwhile: that is as good as creating it here.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
      return std::unexpected(it->string() + ": " + std::generic_category().message(errno));
  }
  if (!std::filesystem::is_directory(folder, ec))
    return std::unexpected(folder.string() + ": " + std::generic_category().message(ENOTDIR));
  return {};
}

}  // namespace tq::platform
