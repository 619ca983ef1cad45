#pragma once
// Routes an admitted page command: the access check first, then the plugin it names
// ("plugin:<name>|<command>") or the program's command handler. Main thread only.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/app.hpp"

namespace tq::framework {

class CommandRouter {
 public:
  CommandRouter(const std::vector<std::unique_ptr<Plugin>>& plugins, AccessCheck access, CommandHandler handler,
                AppHandle& app)
      : plugins_(plugins), access_(std::move(access)), handler_(std::move(handler)), app_(app) {}

  void route(CommandCall call, Responder reply);
  // The body limit the plugin named by `call_name` ("plugin:<name>|<command>") sets for it, if any.
  [[nodiscard]] std::optional<BodyLimit> body_limit(std::string_view call_name) const;

 private:
  struct Target {
    Plugin* plugin;
    std::string_view command;  // the part after "plugin:<name>|"
  };
  // The plugin a "plugin:<name>|<command>" call names; none for any other name or an unknown plugin.
  [[nodiscard]] std::optional<Target> plugin_target(std::string_view call_name) const;

  const std::vector<std::unique_ptr<Plugin>>& plugins_;
  AccessCheck access_;
  CommandHandler handler_;
  AppHandle& app_;
};

}  // namespace tq::framework
