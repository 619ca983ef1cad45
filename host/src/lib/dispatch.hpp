#pragma once
// The program's command handler: its nine commands by exact name. Main thread only; whatever may
// block (the spooler, large request bodies, files) is handed to the run time's pools.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "lib/shell_commands.hpp"

namespace tq::lib {

// installer_language's answer: "ar", "en" or none. Windows reads the installer's registry value
// (`installer_language`); Linux answers the language of the user's locale, read once at start.
using InstallerLanguageSource = std::function<std::optional<std::string>()>;

// What the shell commands reach outside the host: the installer's language and standard error.
struct ShellServices {
  InstallerLanguageSource installer_language;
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
