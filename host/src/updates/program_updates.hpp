#pragma once
// The program's update check: its feed bases, its updater component, its loop on the asynchronous
// run time.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "updates/check.hpp"
#include "updates/updates_host.hpp"

namespace tq::updates {

// Test seam of the real program: while WebKitWebDriver drives the window, these variables name a feed
// base asked before the built-in ones, the CA file its certificate is checked against, and the update
// key (in the form of the build setting) that the test signed its release with. A normal start never
// reads them.
inline constexpr const char* kTestFeedVariable = "TALLYQUILL_TEST_UPDATE_FEED";
inline constexpr const char* kTestFeedCaVariable = "TALLYQUILL_TEST_UPDATE_CA";
inline constexpr const char* kTestKeyVariable = "TALLYQUILL_TEST_UPDATE_KEY";

struct FeedSeam {
  std::optional<std::string> base;
  std::optional<std::filesystem::path> ca_file;
  std::optional<std::string> pubkey;
};

// The seam's values; empty unless the main view is under automation. Main thread.
[[nodiscard]] FeedSeam read_feed_seam();

// The check's options in the program: the seam's base first, then the build setting's; the seam's
// update key, else the build's; the libcurl component (with the seam's CA file, if any).
[[nodiscard]] CheckOptions program_check_options(const FeedSeam& seam);

// Starts update_check_loop for `host` on the asynchronous run time. Main thread (reads the seam).
void start_update_check_loop(std::shared_ptr<UpdatesHost> host);

}  // namespace tq::updates
