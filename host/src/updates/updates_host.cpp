/*
 * Carries status changes from the locked state to the event sink, and lets a waiting loop be woken
 * early. Each change is made under the lock, while emit works on a copy outside it, so a slow sink
 * doesn't hold up readers.
 */
#include "updates/updates_host.hpp"

#include <exception>

#include "framework/events.hpp"

namespace tq::updates {

void WakeSignal::give() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  woken_.notify_all();
}

bool WakeSignal::wait_for(std::chrono::steady_clock::duration timeout) {
  std::unique_lock lock(mutex_);
  const bool woken = woken_.wait_for(lock, timeout, [this] { return pending_; });
  // Cleared after a timeout too, with the lock still held, so one wake ends one wait.
  pending_ = false;
  return woken;
}

UpdatesHost::UpdatesHost(std::string running_version, UpdateStatus initial, UpdateSinks sinks)
    : running_version_(std::move(running_version)), sinks_(std::move(sinks)) {
  if (!sinks_.send_event) sinks_.send_event = framework::emit_event;
  state_.status = std::move(initial);
}

UpdateStatus UpdatesHost::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_.status;
}

void UpdatesHost::end_check_phase(UpdatePhase saved) {
  change([saved](UpdateState& state) {
    // A phase that another change has set in the meantime is kept.
    if (state.status.phase == UpdatePhase::checking) state.status.phase = saved;
    return true;
  });
}

void UpdatesHost::emit(const UpdateStatus& status) const {
  try {
    sinks_.send_event(kUpdatesChangedEvent, update_status_to_json(status));
  } catch (const std::exception& error) {
    if (sinks_.write_error)
      sinks_.write_error(std::string("[updates] could not emit ") + kUpdatesChangedEvent + ": " + error.what() + "\n");
  }
}

}  // namespace tq::updates
