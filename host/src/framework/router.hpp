#pragma once
// Routes an admitted page command: the access check first, then the plugin it names
// ("plugin:<name>|<command>") or the program's command handler. Main thread only.

#include <memory>
#include <vector>

#include "framework/app.hpp"

namespace tq::framework {

class CommandRouter {
 public:
  CommandRouter(const std::vector<std::unique_ptr<Plugin>>& plugins, AccessCheck access, CommandHandler handler,
                AppHandle& app)
      : plugins_(plugins), access_(std::move(access)), handler_(std::move(handler)), app_(app) {}

  void route(CommandCall call, Responder reply);

 private:
  const std::vector<std::unique_ptr<Plugin>>& plugins_;
  AccessCheck access_;
  CommandHandler handler_;
  AppHandle& app_;
};

}  // namespace tq::framework
