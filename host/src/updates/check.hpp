#pragma once
// The background update check: `update_check_loop` waits (45 s first, then 6 h, or 30 min after a
// failure, or until update_check wakes it) and runs `check_for_update`, which asks each feed base in
// turn for a newer release and announces it, or downloads, checks and holds it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/shell_commands.hpp"
#include "updates/updater.hpp"
#include "updates/updates_host.hpp"

namespace tq::updates {

inline constexpr std::chrono::seconds kFirstCheckDelay{45};
inline constexpr std::chrono::seconds kCheckInterval{21600};
inline constexpr std::chrono::seconds kRetryInterval{1800};
inline constexpr std::chrono::seconds kDownloadTimeout{1200};
inline constexpr std::chrono::seconds kRequestTimeout{30};
// No installer is this large: a download that passes it is abandoned before it fills the memory.
inline constexpr std::uint64_t kMaxDownloadBytes = 512ull * 1024 * 1024;

struct CheckOptions {
  std::vector<std::string> preferred_bases;  // asked first (may be empty)
  std::vector<std::string> built_in_bases;
  std::string target;  // the feed address's target ("linux-x86_64")
  std::string pubkey;  // the update key setting (Base64)
  bool require_signed_version = true;
  CheckerFactory make_checker;  // the updater component
  std::chrono::steady_clock::duration download_timeout = kDownloadTimeout;
  std::uint64_t max_download_bytes = kMaxDownloadBytes;
};

// One check. true: a feed answered and its answer was handled; false: no feed could be asked, a
// feed answered with an error, or the download failed, took too long or was refused.
bool check_for_update(UpdatesHost& host, const CheckOptions& options);

// How the loop waits: until `duration` has passed or the wake signal is given. Answers false to end
// the loop (tests); the program's clock never does.
using LoopClock = std::function<bool(WakeSignal& wake, std::chrono::seconds duration)>;
bool wait_on_wake_signal(WakeSignal& wake, std::chrono::seconds duration);

struct LoopOptions {
  LoopClock wait = wait_on_wake_signal;
  std::function<bool(UpdatesHost&)> check;  // check_for_update with the program's options
};

// Runs until the clock ends it (in the program: until the process ends). Skips a pass while a check
// is running or an update is being installed.
void update_check_loop(UpdatesHost& host, const LoopOptions& options);

}  // namespace tq::updates
