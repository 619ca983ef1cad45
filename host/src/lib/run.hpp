#pragma once
// The host's start-up: scrub the environment, assemble the application, build the context on a
// thread of its own, then hand the main thread to the event loop. Answers the process's exit code.

#include <expected>
#include <functional>
#include <string>

#include "config/app_context.hpp"
#include "lib/environment.hpp"
#include "lib/shell_commands.hpp"
#include "platform/environment.hpp"

namespace tq::lib {

inline constexpr int kStartupFailure = 101;

struct LaunchOptions {
  bool automation = false;           // let WebKitWebDriver drive the window (tests only)
  bool trace_first_command = false;  // mark the page's first command on stderr (start-up benchmark)
  bool trace_assets = false;         // name each asset served, with its size, on stderr (start-up benchmark)
};

// What start-up reaches outside itself, replaceable in tests.
struct StartupServices {
  EnvRemover remove_env = remove_from_process_env;
  platform::GetEnv get_env = platform::process_env;
  ErrorWriter write_error = write_to_stderr;
  std::function<config::AppContext(config::AppContextInputs)> build_context = config::build_app_context;
};

// Runs `build` on a new thread with an 8 MiB stack and waits for it. The error is the whole line
// start-up writes (without its newline).
[[nodiscard]] std::expected<config::AppContext, std::string> build_context_on_thread(
    const std::function<config::AppContext(config::AppContextInputs)>& build, config::AppContextInputs inputs);

[[nodiscard]] int run(const LaunchOptions& launch, StartupServices services = {});

}  // namespace tq::lib
