#pragma once
// The update state the user sees, and its one JSON form (the answer of update_status and update_check,
// and the payload of "updates://changed").

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tq::updates {

enum class UpdatePhase { idle, checking, available, downloading, ready, installing, error };
enum class UpdateErrorStep { download, verify, install, backup };
// Fixed at start-up: "auto" installs a downloaded update in place, "manual" only announces it.
enum class InstallMode { automatic, manual };

struct UpdateStatus {
  UpdatePhase phase = UpdatePhase::idle;
  std::optional<std::string> version;  // the version the phase is about
  std::optional<double> progress;      // download fraction, 0 to 1
  std::optional<std::string> notes_en;
  std::optional<std::string> notes_ar;
  bool required = false;                 // carried from the release description, not acted on
  std::optional<UpdateErrorStep> error;  // meaningful with phase "error"
  InstallMode install = InstallMode::manual;
  std::optional<std::string> updated_from;

  bool operator==(const UpdateStatus&) const = default;
};

[[nodiscard]] std::string_view phase_name(UpdatePhase phase);
[[nodiscard]] std::string_view error_step_name(UpdateErrorStep step);
[[nodiscard]] std::string_view install_mode_name(InstallMode mode);

// The nine keys in their fixed order, none as null; progress only when finite. Written compactly by
// dump() with no arguments.
[[nodiscard]] nlohmann::ordered_json update_status_to_json(const UpdateStatus& status);

// What a check found, as set_found_update writes it into the status.
struct FoundRelease {
  std::string version;
  std::optional<std::string> notes_en;
  std::optional<std::string> notes_ar;
  bool required = false;
};

// Phase, version, notes and required from `found`; error and progress cleared; install and
// updatedFrom kept. The caller holds the lock and emits afterwards.
void set_found_update(UpdateStatus& status, const FoundRelease& found, UpdatePhase phase);

}  // namespace tq::updates
