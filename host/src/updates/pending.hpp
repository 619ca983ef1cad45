#pragma once
// The pending-install record: "update-pending.json" in the data folder, written just before the
// installer starts and read (then deleted) by the next start, which tells from it whether the update
// arrived.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/shell_commands.hpp"
#include "updates/update_status.hpp"

namespace tq::updates {

inline constexpr std::string_view kPendingFileName = "update-pending.json";

struct Pending {
  std::string from;   // the running version when the install started
  std::string to;     // the version being installed
  std::uint64_t at = 0;  // Unix seconds of the attempt

  bool operator==(const Pending&) const = default;
};

// {"from":…,"to":…,"at":…}: compact, keys in this order.
[[nodiscard]] std::string pending_to_json(const Pending& pending);

// One object with the three keys in any order (other keys ignored), white space around it allowed.
// None for anything else: a missing or repeated key, a value of another type, a negative or
// fractional "at", text after the object.
[[nodiscard]] std::optional<Pending> parse_pending(std::string_view bytes);

// Creates the data folder when missing and writes the record, replacing any earlier one. The error
// says what failed.
[[nodiscard]] std::expected<void, std::string> write_pending_install(const std::filesystem::path& data_folder,
                                                                     const Pending& pending);

// Reads the record's bytes, deletes the file (a failed delete is ignored), then parses them: a
// record is reported by one start only. None when the file cannot be read or does not parse.
[[nodiscard]] std::optional<Pending> read_pending_install(const std::filesystem::path& data_folder);

// Deletes the record; a failed delete is ignored.
void delete_pending_install(const std::filesystem::path& data_folder);

// The status a start begins with: idle (with the version updated from when the record shows the
// update arrived), or an install error about the record's version when it did not arrive, which
// also writes "[updates] the update to <to> did not install; still <running>".
[[nodiscard]] UpdateStatus status_at_start(InstallMode install, const std::optional<Pending>& pending,
                                           std::string_view running_version, const lib::ErrorWriter& write_error);

}  // namespace tq::updates
