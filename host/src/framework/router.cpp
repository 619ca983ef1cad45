#include "framework/router.hpp"

#include <exception>

namespace tq::framework {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

void CommandRouter::route(CommandCall call, Responder reply) {
  // Exceptions stop here and become rejections, so a faulty command never takes the loop down.
  try {
    auto grant = access_ ? access_(call) : std::expected<Grant, std::string>(Grant{});
    if (!grant) return reply.reject(grant.error());

    if (std::string_view name = call.name; name.starts_with(kPluginPrefix)) {
      name.remove_prefix(kPluginPrefix.size());
      const auto bar = name.find('|');
      if (bar != std::string_view::npos) {
        const auto plugin_name = name.substr(0, bar);
        const auto command = name.substr(bar + 1);
        for (const auto& plugin : plugins_)
          if (plugin->name() == plugin_name) return plugin->handle(call, command, *grant, std::move(reply));
      }
      return reply.reject(command_not_found(call.name));
    }

    if (handler_ && handler_(app_, call, reply)) return;
    if (!reply.answered()) reply.reject(command_not_found(call.name));
  } catch (const std::exception& error) {
    if (!reply.answered()) reply.reject(std::string(error.what()));
  }
}

}  // namespace tq::framework
