#pragma once
// The access policy for page commands: which plugin commands the page may call, from which window and
// which pages, and with which scopes. The program's own commands pass the same window and page check.
// Fixed for the run: the table is compiled in and nothing is decided from names at run time.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/command.hpp"
#include "framework/plugin.hpp"

namespace tq::config {

// Scope identifiers a grant may carry (framework::Grant::scopes).
inline constexpr std::string_view kFileAccessScope = "FileAccessScope";  // global scope of the fs plugin
inline constexpr std::string_view kUrlOpenScope = "UrlOpenScope";        // command scope of opener|open_url

// One admitted plugin command ("plugin:" + plugin + "|" + command).
struct PolicyEntry {
  std::string_view plugin;
  std::string_view command;
  std::string_view command_scope;  // empty, or kUrlOpenScope
};

// The admitted plugin commands, in plugin order.
[[nodiscard]] std::span<const PolicyEntry> allowed_plugin_commands();

// The program's own commands (not "plugin:"): admitted by the window and page check alone.
[[nodiscard]] std::span<const std::string_view> own_commands();

// Admits `call` with its scopes, or answers "Command " + name + " not allowed by ACL".
[[nodiscard]] std::expected<framework::Grant, std::string> check_access(const framework::CommandCall& call);

// The address check of UrlOpenScope: "mailto:" addresses and the messaging service's click-to-chat
// links, never with a program named by the page. Refusal: "Not allowed to open url {url}{ with program}".
[[nodiscard]] std::expected<void, std::string> check_url_open(std::string_view url,
                                                              const std::optional<std::string>& program);

}  // namespace tq::config
