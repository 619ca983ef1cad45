/*
 * Takes a held update from "ready" to a running installer. install_update claims it in one state
 * change, then closes the databases, backs up, notes the attempt and starts the installer, each
 * step relying on the one before. Backup and start run on the blocking pool while the caller
 * waits. Helpers hand failures back as values, and fail_update turns them into the log line, the
 * error phase and the command's answer.
 */
#include "updates/install.hpp"

#include <exception>
#include <future>

#include "updates/backup.hpp"
#include "updates/pending.hpp"

namespace tq::updates {
namespace {

// Without a writer the line is dropped.
void log_line(const UpdatesHost& host, const std::string& text) {
  if (host.write_error()) host.write_error()("[updates] " + text + "\n");
}

// Runs `work` on the blocking pool and waits for its answer. A task that throws, or that the pool
// drops without running, answers `failed` with the reason.
template <typename Result>
Result on_blocking_pool(const InstallServices& services, std::move_only_function<Result()> work,
                        Result (*failed)(std::string)) {
  // Only the task owns the promise, so a dropped task breaks it instead of leaving the wait hanging.
  auto answer = std::make_shared<std::promise<Result>>();
  // Has to be taken before `answer` is moved into the task, which leaves the local pointer null.
  auto future = answer->get_future();
  auto task = [answer = std::move(answer), work = std::move(work), failed]() mutable {
    try {
      answer->set_value(work());
    } catch (const std::exception& error) {
      answer->set_value(failed(error.what()));
    }
  };
  try {
    if (services.run_blocking)
      services.run_blocking(std::move(task));
    else
      task();
    // Throws a broken promise if the pool destroyed the task without running it; the handler below
    // turns that into `failed`.
    return future.get();
  } catch (const std::exception& error) {
    return failed(error.what());
  }
}

using BackupResult = std::expected<std::filesystem::path, std::string>;
BackupResult backup_failed(std::string text) { return std::unexpected(std::move(text)); }
platform::InstallerOutcome installer_failed(std::string text) {
  return {platform::InstallerOutcome::Kind::failed, std::move(text)};
}

// The backup must see the database as one moment: every connection is closed first, which also
// folds the "-wal" into the database file. The page reopens it with its next load.
std::expected<void, std::string> close_databases(const InstallServices& services) {
  if (!services.close_databases) return {};
  // Owned by the callback, so a close that finishes after the timeout still finds a live promise.
  auto closed = std::make_shared<std::promise<void>>();
  auto done = closed->get_future();
  services.close_databases([closed = std::move(closed)] { closed->set_value(); });
  // A callback destroyed without being called also makes the future ready; get() then throws,
  // which gives the second error text.
  if (done.wait_for(services.close_timeout) != std::future_status::ready)
    return std::unexpected(std::string("the database did not close in time"));
  try {
    done.get();
  } catch (const std::exception&) {
    return std::unexpected(std::string("the database could not be closed"));
  }
  return {};
}

// A clock set before 1970 gives 0 instead of wrapping to a huge unsigned number.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point when) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

std::string fail_update(UpdatesHost& host, std::string text, UpdateErrorStep step) {
  log_line(host, text);
  host.change([step](UpdateState& state) {
    state.status.phase = UpdatePhase::error;
    state.status.error = step;
    return true;
  });
  return text;
}

std::optional<std::string> install_update(UpdatesHost& host, const InstallServices& services) {
  std::optional<HeldUpdate> held;
  // Answering false leaves `held` empty, which is how the refusal is recognised after the call.
  host.change([&held](UpdateState& state) {
    if (state.status.phase != UpdatePhase::ready || !state.held) return false;
    held = *state.held;  // copied: after a failure the release stays held for another try
    state.status.phase = UpdatePhase::installing;
    state.status.error.reset();
    return true;
  });
  if (!held) return std::string(kNothingReady);

  const std::string from = host.running_version();
  const std::string to = held->release.version;
  const auto data_folder = services.data_folder ? services.data_folder() : std::nullopt;
  if (!data_folder) return fail_update(host, "the data folder is unknown", UpdateErrorStep::backup);

  if (auto closed = close_databases(services); !closed)
    return fail_update(host, "the backup before the update failed: " + closed.error(), UpdateErrorStep::backup);
  const std::string timestamp = backup_timestamp(services.now());
  // Capturing by reference works because the helper waits until the work has answered or was
  // dropped.
  const auto backup = on_blocking_pool<BackupResult>(
      services, [&] { return backup_before_update(*data_folder, timestamp, from, to); }, backup_failed);
  // No backup, no install: the attempt has not been noted yet, so there is nothing to undo.
  if (!backup)
    return fail_update(host, "the backup before the update failed: " + backup.error(), UpdateErrorStep::backup);
  log_line(host, "backup before " + from + " -> " + to + ": " + backup->string());

  // Written before the start, since the program ends once the installer runs. A failure here is
  // only logged and does not hold up the update.
  if (auto noted = write_pending_install(*data_folder, Pending{from, to, unix_seconds(services.now())}); !noted)
    log_line(host, "could not note the install attempt: " + noted.error());

  const auto outcome = on_blocking_pool<platform::InstallerOutcome>(
      services,
      [&]() -> platform::InstallerOutcome {
        // Made inside the task, so creating and starting it happen on the same thread, and an
        // exception from either becomes a failed outcome.
        auto installer = services.make_installer ? services.make_installer() : nullptr;
        if (!installer) return installer_failed("no installer is available");
        return installer->start(held->installer);
      },
      installer_failed);
  if (outcome.kind == platform::InstallerOutcome::Kind::started) return std::nullopt;

  // No installer took over, so the note of the attempt must go; after a successful start it stays
  // in the data folder.
  delete_pending_install(*data_folder);
  if (outcome.kind == platform::InstallerOutcome::Kind::returned)
    return fail_update(host, "the installer did not start Tallyquill's update", UpdateErrorStep::install);
  return fail_update(host, "the installer could not start: " + outcome.error, UpdateErrorStep::install);
}

}  // namespace tq::updates
