#pragma once
// Calls a plugin command the way the router does and waits for its answer (tests only).

#include <chrono>
#include <future>
#include <string>
#include <string_view>

#include "framework/command.hpp"
#include "framework/plugin.hpp"

namespace tq::testing {

inline framework::CommandCall plugin_call(std::string plugin, std::string command, nlohmann::json args) {
  framework::CommandCall call;
  call.name = "plugin:" + plugin + "|" + command;
  call.args = std::move(args);
  call.window_label = "main";
  call.origin = "tallyquill://localhost";
  return call;
}

// Hands `call` to `plugin` and waits (at most 30 s) for the reply, from whichever thread it comes.
inline framework::Reply invoke(framework::Plugin& plugin, const framework::CommandCall& call,
                               const framework::Grant& grant = {}) {
  auto promise = std::make_shared<std::promise<framework::Reply>>();
  auto answer = promise->get_future();
  const auto bar = call.name.find('|');
  const std::string command = call.name.substr(bar + 1);
  plugin.handle(call, command, grant, framework::Responder([promise](framework::Reply r) { promise->set_value(std::move(r)); }));
  if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return {false, "no answer within 30 s"};
  return answer.get();
}

}  // namespace tq::testing
