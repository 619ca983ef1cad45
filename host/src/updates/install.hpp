#pragma once
// update_install: back up the user's data, note the attempt in "update-pending.json" and hand the
// held installer over. The program then ends; if the installer did not start, the status says which
// step failed and the held release stays for another try.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/main_thread.hpp"
#include "platform/installer.hpp"
#include "updates/updates_host.hpp"

namespace tq::updates {

inline constexpr std::string_view kNothingReady = "no update is ready to install";

// What the install reaches outside the updates state, replaceable in tests.
struct InstallServices {
  // The AppDataFolder, resolved anew for each install; none when it cannot be obtained.
  std::function<std::optional<std::filesystem::path>()> data_folder;
  // Closes every open database once the statements queued before have run, then calls `closed`
  // (from any thread). Empty: no database is open.
  std::function<void(std::move_only_function<void()> closed)> close_databases;
  // How long the backup waits for the databases to close.
  std::chrono::steady_clock::duration close_timeout = std::chrono::seconds(60);
  std::function<std::unique_ptr<platform::Installer>()> make_installer;
  std::function<void(framework::Task)> run_blocking = framework::spawn_blocking;
  std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
};

// The whole command up to the hand-over; blocking (a task of the run time). Answers none once the
// installer runs (the caller ends the program, leaving the command unanswered), else the text the
// command fails with. Checking that an update is ready and showing "installing" happen under one
// hold of the lock, so exactly one of two concurrent calls proceeds.
[[nodiscard]] std::optional<std::string> install_update(UpdatesHost& host, const InstallServices& services);

// Writes "[updates] <text>", sets phase "error" with `step` (version, notes and progress stay),
// emits, and answers `text`.
std::string fail_update(UpdatesHost& host, std::string text, UpdateErrorStep step);

}  // namespace tq::updates
