/*
 * Turns the update status into names and JSON, and writes a found release into it.
 * update_status_to_json builds on the three name functions, so the texts they return are part of
 * the JSON form that readers of the status depend on.
 */
#include "updates/update_status.hpp"

#include <cmath>

namespace tq::updates {
namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& text) {
  // An absent text becomes an explicit null, so its key stays in the object.
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string_view phase_name(UpdatePhase phase) {
  switch (phase) {
    case UpdatePhase::idle:
      return "idle";
    case UpdatePhase::checking:
      return "checking";
    case UpdatePhase::available:
      return "available";
    case UpdatePhase::downloading:
      return "downloading";
    case UpdatePhase::ready:
      return "ready";
    case UpdatePhase::installing:
      return "installing";
    case UpdatePhase::error:
      return "error";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new phase is not handled.
  return "idle";
}

std::string_view error_step_name(UpdateErrorStep step) {
  switch (step) {
    case UpdateErrorStep::download:
      return "download";
    case UpdateErrorStep::verify:
      return "verify";
    case UpdateErrorStep::install:
      return "install";
    case UpdateErrorStep::backup:
      return "backup";
  }
  return "download";
}

std::string_view install_mode_name(InstallMode mode) { return mode == InstallMode::automatic ? "auto" : "manual"; }

nlohmann::ordered_json update_status_to_json(const UpdateStatus& status) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["phase"] = phase_name(status.phase);
  out["version"] = text_or_null(status.version);
  // JSON has no form for NaN or infinity, so they become null like an absent value; the first test
  // also guards the dereference.
  out["progress"] = status.progress && std::isfinite(*status.progress) ? nlohmann::ordered_json(*status.progress)
                                                                       : nlohmann::ordered_json(nullptr);
  out["notesEn"] = text_or_null(status.notes_en);
  out["notesAr"] = text_or_null(status.notes_ar);
  out["required"] = status.required;
  out["error"] =
      status.error ? nlohmann::ordered_json(error_step_name(*status.error)) : nlohmann::ordered_json(nullptr);
  out["install"] = install_mode_name(status.install);
  out["updatedFrom"] = text_or_null(status.updated_from);
  return out;
}

void set_found_update(UpdateStatus& status, const FoundRelease& found, UpdatePhase phase) {
  status.phase = phase;
  status.version = found.version;
  // Absent notes are assigned too, so an earlier release's notes do not linger under the new
  // version.
  status.notes_en = found.notes_en;
  status.notes_ar = found.notes_ar;
  status.required = found.required;
  status.error.reset();
  status.progress.reset();
}

}  // namespace tq::updates
