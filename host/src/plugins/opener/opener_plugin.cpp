/*
 * Answers two commands through a DesktopOpener: showing an item in its folder and opening an
 * address. handle reads the arguments with string_member and rejects at once when something is
 * missing or refused. Otherwise it moves the Responder into answer_with, whose callback replies
 * when the desktop reports back, so handle must not touch the reply after that.
 */
#include "plugins/opener/opener_plugin.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "config/access_policy.hpp"

namespace tq::plugins {
namespace {

// A missing key, a value that is not a string and args that are not an object all give nullopt, so
// callers report them alike.
std::optional<std::string> string_member(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

DesktopOpener::Done answer_with(framework::Responder reply) {
  return [reply = std::move(reply)](std::expected<void, std::string> done) mutable {
    if (done)
      reply.resolve(nullptr);
    else
      reply.reject(done.error());
  };
}

}  // namespace

OpenerPlugin::OpenerPlugin(std::shared_ptr<DesktopOpener> opener) : opener_(std::move(opener)) {}

void OpenerPlugin::handle(const framework::CommandCall& call, std::string_view command, const framework::Grant& grant,
                          framework::Responder reply) {
  if (command == "reveal_item_in_dir") {
    auto path = string_member(call.args, "path");
    if (!path)
      return reply.reject(framework::invalid_args("path", "reveal_item_in_dir",
                                                  framework::missing_key("reveal_item_in_dir", "path")));
    std::filesystem::path file(*path);
    std::error_code ec;
    // With an error code, exists gives false instead of throwing, so an item that cannot be looked
    // at is refused like a missing one.
    if (!file.is_absolute() || !std::filesystem::exists(file, ec))
      return reply.reject("the item " + *path + " does not exist");
    return opener_->show_item(file, answer_with(std::move(reply)));
  }

  if (command == "open_url") {
    auto url = string_member(call.args, "url");
    if (!url)
      return reply.reject(framework::invalid_args("url", "open_url", framework::missing_key("open_url", "url")));
    // Naming a program is never admitted, whatever its value.
    std::optional<std::string> program;
    // null counts as absent, but a value of another type still counts as a named program: the
    // number 5 becomes "5".
    if (call.args.contains("with") && !call.args["with"].is_null())
      program = call.args["with"].is_string() ? call.args["with"].get<std::string>() : call.args["with"].dump();
    // The policy hands this command its UrlOpenScope; without it nothing may be opened.
    const bool scoped = std::ranges::find(grant.scopes, config::kUrlOpenScope) != grant.scopes.end();
    auto allowed = config::check_url_open(*url, program);
    // The policy's own refusal text is kept; the scope message only replaces a success.
    if (!scoped && allowed) allowed = std::unexpected("Not allowed to open url " + *url);
    if (!allowed) return reply.reject(allowed.error());
    return opener_->open_uri(*url, answer_with(std::move(reply)));
  }

  reply.reject(framework::command_not_found(call.name));
}

}  // namespace tq::plugins
