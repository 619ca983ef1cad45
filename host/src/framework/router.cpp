/*
 * Turns a call's name into a destination and makes sure a refused or unknown call is rejected. The
 * access check runs first, and its grant travels on to the plugin. Plugin lookup is shared with
 * the body limit query, so both resolve a name identically.
 */
#include "framework/router.hpp"

#include <exception>

namespace tq::framework {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

std::optional<CommandRouter::Target> CommandRouter::plugin_target(std::string_view name) const {
  if (!name.starts_with(kPluginPrefix)) return std::nullopt;
  name.remove_prefix(kPluginPrefix.size());
  // The first bar splits the name: "plugin:sql|load" gives "sql" and "load". The returned command
  // is a view into the caller's name, which must outlive it.
  const auto bar = name.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const auto plugin_name = name.substr(0, bar);
  for (const auto& plugin : plugins_)
    if (plugin->name() == plugin_name) return Target{plugin.get(), name.substr(bar + 1)};
  return std::nullopt;
}

std::optional<BodyLimit> CommandRouter::body_limit(std::string_view call_name) const {
  const auto target = plugin_target(call_name);
  return target ? target->plugin->body_limit(target->command) : std::nullopt;
}

void CommandRouter::route(CommandCall call, Responder reply) {
  // Exceptions stop here and become rejections, so a faulty command never takes the loop down.
  try {
    auto grant = access_ ? access_(call) : std::expected<Grant, std::string>(Grant{});
    if (!grant) return reply.reject(grant.error());

    if (std::string_view(call.name).starts_with(kPluginPrefix)) {
      if (const auto target = plugin_target(call.name))
        return target->plugin->handle(call, target->command, *grant, std::move(reply));
      return reply.reject(command_not_found(call.name));
    }

    // True means the handler took charge of the reply, perhaps moving it to a worker, so it isn't
    // touched again here.
    if (handler_ && handler_(app_, call, reply)) return;
    if (!reply.answered()) reply.reject(command_not_found(call.name));
  } catch (const std::exception& error) {
    if (!reply.answered()) reply.reject(std::string(error.what()));
  }
}

}  // namespace tq::framework
