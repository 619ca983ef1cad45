#include "updates/program_install.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "config/product_config.hpp"
#include "framework/immortal.hpp"
#include "framework/main_thread.hpp"
#include "platform/installer_posix.hpp"
#include "platform/known_folders.hpp"
#include "plugins/app_folders.hpp"
#include "sql/sql_plugin.hpp"

namespace tq::updates {
namespace {

// Answers every start with why there is nowhere to put the installer.
class NoInstallerFolder final : public platform::Installer {
 public:
  platform::InstallerOutcome start(std::string_view) override {
    return {platform::InstallerOutcome::Kind::failed, "the local data folder is unknown"};
  }
};

std::unique_ptr<platform::Installer> program_installer() {
  auto local = plugins::app_local_data_dir(platform::XdgKnownFolders());
  if (!local) return std::make_unique<NoInstallerFolder>();
  // The configured install mode ("passive") becomes the installer's switch.
  const std::string mode(config::product_config().updater.windows_install_mode);
  return platform::make_posix_installer({.parent = *local, .arguments = {"--" + mode}});
}

// The commands whose answer the page never gets: kept, never destroyed, so that no late rejection
// reaches a page that is going away. Main thread only.
std::vector<framework::Responder>& unanswered() {
  static framework::Immortal<std::vector<framework::Responder>> kept;
  return *kept;
}

}  // namespace

InstallServices program_install_services(framework::AppHandle& app) {
  InstallServices services;
  services.data_folder = [] { return plugins::app_data_dir(platform::XdgKnownFolders()); };
  if (auto databases = app.state().get<sql::SqlConnections>()) {
    services.close_databases = [databases](std::move_only_function<void()> closed) {
      databases->close_all(std::move(closed));
    };
  }
  services.make_installer = program_installer;
  return services;
}

void end_after_hand_over(framework::AppHandle app, framework::Responder reply) {
  framework::post_to_main([app, reply = std::move(reply)]() mutable {
    unanswered().push_back(std::move(reply));
    if (!app.request_exit(0)) {
      // The loop is gone: flush what is buffered and end at once.
      std::fflush(nullptr);
      std::_Exit(0);
    }
  });
}

void start_update_install(framework::AppHandle& app, std::shared_ptr<UpdatesHost> host, framework::Responder reply) {
  framework::spawn([app, host = std::move(host), services = program_install_services(app),
                    reply = std::move(reply)]() mutable {
    std::optional<std::string> failed;
    try {
      failed = install_update(*host, services);
    } catch (const std::exception& error) {
      failed = fail_update(*host, std::string("the install failed: ") + error.what(), UpdateErrorStep::install);
    }
    if (failed) return reply.reject(*failed);
    end_after_hand_over(app, std::move(reply));
  });
}

}  // namespace tq::updates
