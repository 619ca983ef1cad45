#pragma once
// What the spooler's reply to a cancel or a release of one of our jobs means. Only the spooler's own
// answer confirms either. A request that got none (the connection cut or reset, the time limit passed)
// may or may not have been carried out, and a refusal says little of why: in both cases the job's
// state, asked afterwards, decides. Where the spooler does not answer that either, the job may still
// print. Every place that cancels or releases a job reads the reply here, so none of them can take
// a cut connection for "it had already ended". Blocking (the spooler): run on the blocking pool.

#include <expected>
#include <optional>

#include "platform/print_spooler.hpp"

namespace tq::print {

enum class CancelReply {
  cancelled,    // the spooler confirmed the cancel: nothing more of the job prints
  ended,        // the job had already ended (printed, cancelled, or no longer known): it prints no more
  unconfirmed,  // the job may still print: the cancel is still owed
};

struct CancelOutcome {
  CancelReply reply = CancelReply::unconfirmed;
  // The job's state as the spooler gave it after a reply that confirmed nothing; none when the cancel
  // was confirmed or the spooler did not answer.
  std::optional<platform::SpoolJobState> state = std::nullopt;
  bool operator==(const CancelOutcome&) const = default;
};

// The meaning of `reply`, the spooler's answer to a cancel of job `id`.
[[nodiscard]] CancelOutcome read_cancel_reply(const std::expected<void, platform::SpoolError>& reply,
                                              platform::PrintSpooler& spooler, int id);

// Cancels job `id` by its number and reads the reply.
[[nodiscard]] CancelOutcome cancel_by_id(platform::PrintSpooler& spooler, int id);

enum class ReleaseReply {
  released,     // let go to print: confirmed, or the job's state shows it waiting, printing or printed
  held,         // still held: it prints nothing until released
  unconfirmed,  // not known whether any of it printed: cancelled at the queue, no longer known, or
                // the spooler did not answer
};

struct ReleaseOutcome {
  ReleaseReply reply = ReleaseReply::unconfirmed;
  std::optional<platform::SpoolJobState> state = std::nullopt;  // as with `CancelOutcome`
  bool operator==(const ReleaseOutcome&) const = default;
};

// The meaning of `reply`, the spooler's answer to the release of job `id`.
[[nodiscard]] ReleaseOutcome read_release_reply(const std::expected<void, platform::SpoolError>& reply,
                                                platform::PrintSpooler& spooler, int id);

}  // namespace tq::print
