/*
 * Answers both commands from a snapshot of the status, so neither waits for a check to finish.
 */
#include "updates/commands.hpp"

namespace tq::updates {

nlohmann::ordered_json update_status(const UpdatesHost& host) { return update_status_to_json(host.snapshot()); }

nlohmann::ordered_json update_check(UpdatesHost& host) {
  host.wake().give();
  return update_status_to_json(host.snapshot());
}

}  // namespace tq::updates
