/*
 * Asks the update feeds for a newer release, records the outcome in the host's shared update state
 * and, where updates install automatically, downloads the installer and holds it.
 * update_check_loop waits, claims the busy flag, runs the check it was given and picks the next
 * wait from the result. check_for_update takes one pass from the feed's answer to the idle,
 * available, ready or error phase. An install may begin at any moment between two steps, so the
 * writes that follow an answer test for it again under the same hold that makes the change.
 */
#include "updates/check.hpp"

#include <algorithm>
#include <exception>
#include <optional>

#include "updates/feed.hpp"
#include "updates/manifest.hpp"
#include "updates/versions.hpp"

namespace tq::updates {
namespace {

// The host's error writer may be unset; the line is then dropped.
void log_line(const UpdatesHost& host, const std::string& text) {
  if (host.write_error()) host.write_error()("[updates] " + text + "\n");
}

// Changes the status unless an install has begun: while installing, a check touches neither the
// status nor the held release (the install has the floor).
template <typename Change>
bool change_unless_installing(UpdatesHost& host, Change&& change) {
  // The test and the change share one call, so an install cannot begin between them. The answer
  // tells the caller whether the change was made.
  return host.change([&](UpdateState& state) {
    if (state.status.phase == UpdatePhase::installing) return false;
    change(state);
    return true;
  });
}

// Only phase, error and progress change, so the version and notes of the release that failed stay
// in the status.
void fail_download(UpdatesHost& host, UpdateErrorStep step) {
  change_unless_installing(host, [step](UpdateState& state) {
    state.status.phase = UpdatePhase::error;
    state.status.error = step;
    state.status.progress.reset();
  });
}

// The component's operations; anything they throw becomes an error of kind "other", not a dead loop.
std::expected<std::optional<Release>, UpdaterError> ask_feed(UpdateChecker& checker) {
  try {
    return checker.check();
  } catch (const std::exception& error) {
    return std::unexpected(UpdaterError{UpdaterError::Kind::other, error.what()});
  }
}

std::expected<std::string, UpdaterError> fetch_installer(UpdateChecker& checker, const Release& release,
                                                         const ChunkObserver& observer,
                                                         std::chrono::steady_clock::time_point deadline) {
  try {
    return checker.download(release, observer, deadline);
  } catch (const std::exception& error) {
    return std::unexpected(UpdaterError{UpdaterError::Kind::other, error.what()});
  }
}

// The first base that answers: its checker and its answer (a release, or none when nothing is newer).
struct FeedAnswer {
  std::unique_ptr<UpdateChecker> checker;
  std::optional<Release> release;
};

// Asks the bases in order. None when no base answered, or when a feed answered with an error (no
// further base is asked then); the check ends the same way in both cases.
std::optional<FeedAnswer> ask_bases(UpdatesHost& host, const CheckOptions& options) {
  const std::string& running = host.running_version();
  for (const auto& base : merge_feed_bases(options.preferred_bases, options.built_in_bases)) {
    CheckerSettings settings{update_feed_url(base, options.target, running),
                             running,
                             options.pubkey,
                             options.require_signed_version,
                             version_newer,
                             kRequestTimeout};
    // Without a factory each base fails at setup, so the check ends with no answer instead of
    // calling an empty function.
    auto built =
        options.make_checker ? options.make_checker(settings) : std::unexpected(std::string("no updater component"));
    if (!built) {
      log_line(host, "the updater could not be set up for " + base + ": " + built.error());
      continue;
    }
    auto answer = ask_feed(**built);
    if (!answer) {
      // Only a base that could not be reached gives the next one a turn.
      if (answer.error().kind == UpdaterError::Kind::transport) {
        log_line(host, base + " could not be reached: " + answer.error().text);
        continue;
      }
      log_line(host, "the update feed at " + base + " answered with an error: " + answer.error().text);
      return std::nullopt;
    }
    // The checker travels with its answer because the download must go through the same one that
    // found the release.
    return FeedAnswer{std::move(*built), std::move(*answer)};
  }
  return std::nullopt;
}

// Follows one download: publishes progress once per whole percent and stops it once it passes the
// section's size, the length the answer announced, or the hard cap.
class DownloadWatch {
 public:
  DownloadWatch(UpdatesHost& host, const UpdateManifestSection& section, std::uint64_t cap)
      : host_(host), section_(section), cap_(cap) {}

  // Called for each piece with its size and the announced length, if there is one; answering false
  // asks the checker to stop the download.
  bool operator()(std::size_t piece, std::optional<std::uint64_t> announced) {
    received_ += piece;
    // This test comes first because passing the section's size is reported as a verification
    // failure, while the two stops below count as download failures.
    if (section_.size && received_ > *section_.size) {
      past_size_ = true;
      return false;
    }
    if (announced && received_ > *announced) {
      stop_reason_ = "more than the announced " + std::to_string(*announced) + " bytes arrived";
      return false;
    }
    // An announced length above the cap stops the download at its first piece, without waiting for
    // that many bytes to arrive.
    if (received_ > cap_ || (announced && *announced > cap_)) {
      stop_reason_ = "the installer is larger than " + std::to_string(cap_) + " bytes";
      return false;
    }
    // The announced length wins over the section's size. With neither, or with zero, no share can
    // be worked out and the download goes on without progress.
    const auto total = announced ? announced : section_.size;
    if (!total || *total == 0) return true;
    // With a total of 2000 bytes, 500 received gives 25 and 510 still gives 25, so the second
    // piece publishes nothing and does not touch the shared state.
    const auto percent = static_cast<int>(std::min<std::uint64_t>(100, received_ * 100 / *total));
    if (percent != last_percent_) {
      last_percent_ = percent;
      const double fraction = std::min(1.0, static_cast<double>(received_) / static_cast<double>(*total));
      change_unless_installing(host_, [fraction](UpdateState& state) { state.status.progress = fraction; });
    }
    return true;
  }

  [[nodiscard]] bool past_size() const { return past_size_; }
  [[nodiscard]] const std::optional<std::string>& stop_reason() const { return stop_reason_; }

 private:
  UpdatesHost& host_;
  const UpdateManifestSection& section_;
  std::uint64_t cap_;
  std::uint64_t received_ = 0;
  // Starts below any real percentage, so the first piece publishes even at 0 percent.
  int last_percent_ = -1;
  bool past_size_ = false;
  std::optional<std::string> stop_reason_;
};

// Answers true once the installer passed its checks, even if an install that began meanwhile kept
// it from being held. Each failure is logged and sets the error phase with the step that failed.
bool download_and_hold(UpdatesHost& host, const CheckOptions& options, UpdateChecker& checker, const Release& release,
                       const UpdateManifestSection& section) {
  DownloadWatch watch(host, section, options.max_download_bytes);
  const ChunkObserver observer = [&watch](std::size_t piece, std::optional<std::uint64_t> announced) {
    return watch(piece, announced);
  };
  const auto deadline = std::chrono::steady_clock::now() + options.download_timeout;
  auto bytes = fetch_installer(checker, release, observer, deadline);
  const std::string& version = release.version;

  if (!bytes) {
    const UpdaterError& error = bytes.error();
    // The checker reports a stop by the observer only as "stopped"; the watch knows which limit
    // caused it.
    if (error.kind == UpdaterError::Kind::stopped && watch.past_size()) {
      log_line(host,
               "the download of " + version + " was refused: " + std::string(refusal_name(DownloadRefusal::WrongSize)));
      fail_download(host, UpdateErrorStep::verify);
    } else if (error.kind == UpdaterError::Kind::deadline) {
      log_line(host, "the download of " + version + " took too long");
      fail_download(host, UpdateErrorStep::download);
    } else {
      // The watch's own reason says more than the checker's text, but it applies only when the
      // watch caused the stop.
      const bool own_stop = error.kind == UpdaterError::Kind::stopped && watch.stop_reason();
      log_line(host, "the download of " + version + " failed: " + (own_stop ? *watch.stop_reason() : error.text));
      fail_download(host,
                    error.kind == UpdaterError::Kind::signature ? UpdateErrorStep::verify : UpdateErrorStep::download);
    }
    return false;
  }
  // The complete bytes are tested against the manifest section before they are held, since the
  // watch only looked at how many arrived.
  if (const auto refusal = refuse_download(section, *bytes)) {
    log_line(host, "the download of " + version + " was refused: " + std::string(refusal_name(*refusal)));
    fail_download(host, UpdateErrorStep::verify);
    return false;
  }
  // The installer and the ready phase are set together, so no reader sees "ready" without a held
  // release.
  change_unless_installing(host, [&](UpdateState& state) {
    state.held = HeldUpdate{release, std::move(*bytes)};
    state.status.phase = UpdatePhase::ready;
    state.status.progress = 1.0;
  });
  return true;
}

}  // namespace

bool check_for_update(UpdatesHost& host, const CheckOptions& options) {
  // Reading the phase and showing "checking" happen under one hold, so nothing slips in between.
  UpdatePhase saved = UpdatePhase::idle;
  // Any phase other than idle or error stays visible during the check: an update that is ready is
  // still shown as ready while the feeds are asked.
  host.change([&saved](UpdateState& state) {
    saved = state.status.phase;
    if (saved != UpdatePhase::idle && saved != UpdatePhase::error) return false;
    state.status.phase = UpdatePhase::checking;
    return true;
  });

  auto answer = ask_bases(host, options);
  if (!answer) {
    host.end_check_phase(saved);
    return false;
  }

  // The feed has nothing newer, so a release held from an earlier check is dropped along with
  // everything the status said about it.
  if (!answer->release) {
    change_unless_installing(host, [](UpdateState& state) {
      state.held.reset();
      auto& status = state.status;
      status.progress.reset();
      status.version.reset();
      status.notes_en.reset();
      status.notes_ar.reset();
      status.required = false;
      status.error.reset();
      status.phase = UpdatePhase::idle;
    });
    return true;
  }

  const Release& release = *answer->release;
  const auto section = read_manifest_section(release.description);
  const FoundRelease found{release.version, section.notes_en, section.notes_ar, section.required};
  struct Seen {
    InstallMode install;
    bool already_held;
  };
  // Both facts are read under one hold and copied out, so the decision below works on a consistent
  // pair without keeping the state locked.
  const auto seen = host.locked([&release](UpdateState& state) {
    return Seen{state.status.install, state.held && state.held->release.version == release.version};
  });

  // A release already held is not downloaded again and goes straight to ready, whatever the
  // install mode. In manual mode a new release is only announced.
  if (seen.already_held || seen.install == InstallMode::manual) {
    const auto phase = seen.already_held ? UpdatePhase::ready : UpdatePhase::available;
    change_unless_installing(host, [&](UpdateState& state) { set_found_update(state.status, found, phase); });
    return true;
  }
  if (!change_unless_installing(
          host, [&](UpdateState& state) { set_found_update(state.status, found, UpdatePhase::downloading); }))
    return true;  // an install began meanwhile; it has the floor
  return download_and_hold(host, options, *answer->checker, release, section);
}

// Answers true however the wait ended, so a loop that waits with it is never told to stop.
bool wait_on_wake_signal(WakeSignal& wake, std::chrono::seconds duration) {
  wake.wait_for(duration);
  return true;
}

// Runs until `options.wait` answers false; the first wait is the start delay.
void update_check_loop(UpdatesHost& host, const LoopOptions& options) {
  std::chrono::seconds wait = kFirstCheckDelay;
  while (options.wait(host.wake(), wait)) {
    // Testing and setting the flag under one hold lets only one of two competing callers claim it.
    const bool start = host.locked([](UpdateState& state) {
      if (state.busy || state.status.phase == UpdatePhase::installing) return false;
      state.busy = true;
      return true;
    });
    bool succeeded = true;  // a skipped pass counts as a success
    if (start) {
      try {
        succeeded = options.check(host);
      } catch (const std::exception& error) {
        log_line(host, std::string("the check failed: ") + error.what());
        succeeded = false;
      }
      // Reached after a caught exception too; if the flag stayed set, every later pass would be
      // skipped.
      host.locked([](UpdateState& state) { state.busy = false; });
    }
    // A failed check is tried again after the retry interval; a good or skipped one waits the
    // regular interval.
    wait = succeeded ? kCheckInterval : kRetryInterval;
  }
}

}  // namespace tq::updates
