#pragma once
// The program's command handler: its nine commands by exact name. Main thread only; whatever may
// block (the spooler, large request bodies, files) is handed to the run time's pools.

#include <memory>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "lib/shell_commands.hpp"
#include "platform/registry.hpp"

namespace tq::lib {

// What the shell commands reach outside the host: the registry and standard error.
struct ShellServices {
  std::shared_ptr<const platform::Registry> registry;
  ErrorWriter write_error;
};

// The rejection of a command whose module has not been built into this program yet.
[[nodiscard]] std::string not_available_yet(std::string_view name);

// Handles the call if its name is one of the nine (answered now, or by the task that took `reply`)
// and answers true; answers false, leaving `reply` alone, for any other name.
bool dispatch_command(framework::AppHandle& app, framework::CommandCall& call, framework::Responder& reply,
                      const ShellServices& services);

// The handler start-up registers, bound to `services`.
[[nodiscard]] framework::CommandHandler make_command_handler(ShellServices services);

}  // namespace tq::lib
