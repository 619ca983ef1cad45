#pragma once
// update_install in the program: the real data folder, the SQL plugin's databases, the Linux
// installer hand-over, and the end of the program once the installer runs.

#include <memory>

#include "framework/app.hpp"
#include "framework/command.hpp"
#include "updates/install.hpp"
#include "updates/updates_host.hpp"

namespace tq::updates {

// The install's services in the program; `app` finds the SQL plugin's open databases.
[[nodiscard]] InstallServices program_install_services(framework::AppHandle& app);

// Once the installer runs: ends the event loop with exit code 0, as app_quit does, and never answers
// the command (the page goes with the program). Any thread.
void end_after_hand_over(framework::AppHandle app, framework::Responder reply);

// Runs update_install for the page as a task of the asynchronous run time. Main thread.
void start_update_install(framework::AppHandle& app, std::shared_ptr<UpdatesHost> host, framework::Responder reply);

}  // namespace tq::updates
