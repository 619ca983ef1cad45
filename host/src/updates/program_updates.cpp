/*
 * Puts together the options of the program's update check and runs its loop as a spawned task.
 * Values from the test seam come first where present, and the build's product configuration
 * supplies the rest.
 */
#include "updates/program_updates.hpp"

#include <cstdlib>

#include "config/product_config.hpp"
#include "framework/gtk/main_view.hpp"
#include "framework/main_thread.hpp"
#include "platform/update_target.hpp"
#include "updates/curl_updater.hpp"
#include "updates/feed.hpp"

namespace tq::updates {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset, so the build's key stays in use rather than an
  // empty one.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

FeedSeam read_feed_seam() {
  if (!framework::main_view_under_automation()) return {};
  FeedSeam seam;
  seam.base = variable(kTestFeedVariable);
  if (auto ca = variable(kTestFeedCaVariable)) seam.ca_file = std::filesystem::path(*ca);
  seam.pubkey = variable(kTestKeyVariable);
  return seam;
}

CheckOptions program_check_options(const FeedSeam& seam) {
  const auto product = config::product_config();
  CheckOptions options;
  if (seam.base) options.preferred_bases.push_back(*seam.base);
  options.built_in_bases = built_in_feed_bases();
  options.target = std::string(platform::kUpdateTarget);
  options.pubkey = seam.pubkey.value_or(std::string(product.updater.pubkey));
  options.require_signed_version = product.updater.require_signed_version;
  options.make_checker = make_curl_updater({.ca_file = seam.ca_file});
  return options;
}

void start_update_check_loop(std::shared_ptr<UpdatesHost> host) {
  // The capture list is evaluated by the caller, so the seam is read on the calling thread before
  // the task starts.
  framework::spawn([host = std::move(host), options = program_check_options(read_feed_seam())] {
    LoopOptions loop;
    // The reference points at the options held in the task's own closure, which outlive the loop
    // call below.
    loop.check = [&options](UpdatesHost& checked) { return check_for_update(checked, options); };
    update_check_loop(*host, loop);
  });
}

}  // namespace tq::updates
