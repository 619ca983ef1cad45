/*
 * Settles what a cancel or a release came to. A confirming reply is enough by itself; otherwise
 * the job's state is asked for once, and no answer to that means unconfirmed.
 */
#include "print/spooler_replies.hpp"

namespace tq::print {

using platform::SpoolJobState;

CancelOutcome read_cancel_reply(const std::expected<void, platform::SpoolError>& reply, platform::PrintSpooler& spooler,
                                int id) {
  if (reply) return {CancelReply::cancelled};
  auto state = spooler.job_state(id);
  if (!state) return {CancelReply::unconfirmed};
  if (platform::may_still_print(*state)) return {CancelReply::unconfirmed, *state};
  return {CancelReply::ended, *state};
}

CancelOutcome cancel_by_id(platform::PrintSpooler& spooler, int id) {
  return read_cancel_reply(spooler.cancel_job(id), spooler, id);
}

ReleaseOutcome read_release_reply(const std::expected<void, platform::SpoolError>& reply,
                                  platform::PrintSpooler& spooler, int id) {
  if (reply) return {ReleaseReply::released};
  auto state = spooler.job_state(id);
  if (!state) return {ReleaseReply::unconfirmed};
  switch (*state) {
    case SpoolJobState::held:
      return {ReleaseReply::held, *state};
    // Each of these states lies past the hold, so a release that was carried out but whose reply
    // got lost still counts as released.
    case SpoolJobState::waiting:
    case SpoolJobState::paused:
    case SpoolJobState::printing:
    case SpoolJobState::printed:
      return {ReleaseReply::released, *state};
    case SpoolJobState::dropped:
    case SpoolJobState::unknown:
      break;
  }
  // The state goes along so that a caller can tell this from a spooler that gave no state.
  return {ReleaseReply::unconfirmed, *state};
}

}  // namespace tq::print
