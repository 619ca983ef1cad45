#include "lib/setup.hpp"

namespace tq::lib {

std::expected<void, std::string> setup_app(framework::AppHandle&, const platform::KnownFolders& folders) {
  if (!app_data_dir(folders)) return std::unexpected(std::string("unknown path"));
  // The update state and its check loop register here once the updates module lands.
  return {};
}

}  // namespace tq::lib
