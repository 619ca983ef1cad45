/*
 * Turns the install record left in the data folder into an update status and shares a host built
 * from it through the application's state. The host is registered before the check loop gets it.
 */
#include "lib/setup.hpp"

#include "updates/pending.hpp"

namespace tq::lib {

std::expected<void, std::string> setup_app(framework::AppHandle& app, const platform::KnownFolders& folders,
                                           const SetupServices& services) {
  const auto data_folder = app_data_dir(folders);
  if (!data_folder) return std::unexpected(std::string("unknown path"));
  const auto pending = updates::read_pending_install(*data_folder);
  auto status =
      updates::status_at_start(services.install_mode, pending, services.running_version, services.write_error);
  auto host = std::make_shared<updates::UpdatesHost>(services.running_version, std::move(status),
                                                     updates::UpdateSinks{.send_event = {},
                                                                          .write_error = services.write_error});
  app.state().manage(host);
  // An empty starter is skipped, since calling an empty std::function throws; the host stays
  // registered without a loop.
  if (services.start_update_loop) services.start_update_loop(host);
  return {};
}

}  // namespace tq::lib
