#pragma once
// A host plugin: a named group of page commands ("plugin:<name>|<command>").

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

class Plugin {
 public:
  virtual ~Plugin() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;  // "sql", "dialog", "fs", "opener", "updater", ...
  // Called on the main thread after the access check admitted the call. `command` is the part after
  // "plugin:<name>|". The plugin answers through `reply`, now or later from any thread.
  virtual void handle(const CommandCall& call, std::string_view command, const Grant& grant, Responder reply) = 0;
};

}  // namespace tq::framework
