#pragma once
// The one shared object of the update machinery: the status the user sees, the downloaded release
// held for the install, whether a check runs, and the wake signal of the check loop. One lock guards
// the fields; it is held only while they are copied or written, never across a wait, the network, a
// disk or an event. Every change is followed by an emit of the status copied under the lock.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/shell_commands.hpp"
#include "updates/update_status.hpp"
#include "updates/updater.hpp"

namespace tq::updates {

inline constexpr const char* kUpdatesChangedEvent = "updates://changed";

// Lets update_check end the loop's wait early. At most one wake is pending: a wake given while the
// loop is not waiting ends its next wait at once, and several such wakes count as one.
class WakeSignal {
 public:
  void give();
  // Waits until `timeout` has passed or a wake is given; consumes the wake. true when woken.
  bool wait_for(std::chrono::steady_clock::duration timeout);

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
};

// A verified download kept for the install: the release and its installer bytes, always together.
struct HeldUpdate {
  Release release;
  std::string installer;
};

// The fields under the lock.
struct UpdateState {
  UpdateStatus status;
  std::optional<HeldUpdate> held;
  bool busy = false;  // a check is running
};

// Where status changes go: the event to every page, and standard error when it cannot be sent.
struct UpdateSinks {
  std::function<void(const std::string& event, nlohmann::ordered_json payload)> send_event;  // default: the pages
  lib::ErrorWriter write_error = lib::write_to_stderr;
};

class UpdatesHost {
 public:
  UpdatesHost(std::string running_version, UpdateStatus initial, UpdateSinks sinks = {});
  UpdatesHost(const UpdatesHost&) = delete;
  UpdatesHost& operator=(const UpdatesHost&) = delete;

  [[nodiscard]] const std::string& running_version() const { return running_version_; }

  // snapshot_update_status: a copy of the status.
  [[nodiscard]] UpdateStatus snapshot() const;

  // Reads or writes the fields with the lock held, and answers what `use` answers. No emit.
  template <typename Use>
  auto locked(Use&& use) {
    std::lock_guard lock(mutex_);
    return use(state_);
  }

  // Writes the fields with the lock held; when `change` answers true, the status copied under the
  // lock is emitted after it is released. Answers what `change` answered.
  template <typename Change>
  bool change(Change&& change_fields) {
    std::optional<UpdateStatus> copy;
    {
      std::lock_guard lock(mutex_);
      if (change_fields(state_)) copy = state_.status;
    }
    if (copy) emit(*copy);
    return copy.has_value();
  }

  // Puts `saved` back when the phase is still "checking"; emits in every case.
  void end_check_phase(UpdatePhase saved);

  // emit_update_status: sends "updates://changed" with the JSON form of `status`. A failure writes
  // "[updates] could not emit updates://changed: <error>" and nothing else happens.
  void emit(const UpdateStatus& status) const;

  [[nodiscard]] WakeSignal& wake() { return wake_; }
  [[nodiscard]] const lib::ErrorWriter& write_error() const { return sinks_.write_error; }

 private:
  const std::string running_version_;
  UpdateSinks sinks_;
  mutable std::mutex mutex_;
  UpdateState state_;
  WakeSignal wake_;
};

}  // namespace tq::updates
