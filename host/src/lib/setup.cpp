#include "lib/setup.hpp"

#include "config/product_config.hpp"

namespace tq::lib {

std::expected<void, std::string> setup_app(framework::AppHandle& app, const platform::KnownFolders& folders,
                                           const UpdateLoopStarter& start_update_loop) {
  if (!app_data_dir(folders)) return std::unexpected(std::string("unknown path"));
  // No installer kind of this build installs an update in place: a newer version is announced.
  auto host = std::make_shared<updates::UpdatesHost>(config::product_info().version.text(),
                                                     updates::initial_update_status(updates::InstallMode::manual));
  app.state().manage(host);
  if (start_update_loop) start_update_loop(host);
  return {};
}

}  // namespace tq::lib
