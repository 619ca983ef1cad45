#pragma once
// The two update commands that run at once on the main thread.

#include <nlohmann/json.hpp>

#include "updates/updates_host.hpp"

namespace tq::updates {

// update_status: the JSON form of the current status. Never fails.
[[nodiscard]] nlohmann::ordered_json update_status(const UpdatesHost& host);

// update_check: wakes the check loop, then answers the status as it is now; the check's outcome
// reaches the page through "updates://changed".
[[nodiscard]] nlohmann::ordered_json update_check(UpdatesHost& host);

}  // namespace tq::updates
