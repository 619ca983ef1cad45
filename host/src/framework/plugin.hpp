#pragma once
// A host plugin: a named group of page commands ("plugin:<name>|<command>").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/command.hpp"

namespace tq::framework {

// What the access policy granted a call: the scopes of the permissions that admitted it.
// Plugins that act on files or URLs read their scope from here; the others ignore it.
struct Grant {
  std::vector<std::string> permissions;  // identifiers of the permissions that admitted the call
  std::vector<std::string> scopes;       // the scopes that come with them ("FileAccessScope", "UrlOpenScope")
};

// The largest request body a command takes, and the rejection a larger one gets. The command
// channel stops reading there, so an oversized body is never held whole, let alone parsed.
struct BodyLimit {
  std::size_t max_bytes = 0;
  std::string refusal;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;  // "sql", "dialog", "fs", "opener", "updater", ...
  // Called on the main thread after the access check admitted the call. `command` is the part after
  // "plugin:<name>|". The plugin answers through `reply`, now or later from any thread.
  virtual void handle(const CommandCall& call, std::string_view command, const Grant& grant, Responder reply) = 0;
  // A limit tighter than the channel's own for the body of `command`; none for most commands.
  [[nodiscard]] virtual std::optional<BodyLimit> body_limit(std::string_view /*command*/) const { return std::nullopt; }
};

}  // namespace tq::framework
