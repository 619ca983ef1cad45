#include "print/queue_recovery.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "print/spooler_replies.hpp"

namespace tq::print {
namespace {

using platform::SpoolJobState;

// What became of one job taken over from an ended run; nothing for a job no question is about (it had
// ended by itself, or the spooler no longer knows it).
std::optional<RecoveredJob> settle(platform::PrintSpooler& spooler, const JournalEntry& entry) {
  auto state = spooler.job_state(entry.id);
  if (!state) return RecoveredJob::unanswered;
  if (entry.answer == JobAnswer::all) {
    // The user said it came out whole: it is left to print as it will.
    if (*state == SpoolJobState::printed) return RecoveredJob::printed;
    if (*state == SpoolJobState::held) {
      // Never let go after all: nothing of it printed, and nothing will.
      if (cancel_by_id(spooler, entry.id).reply == CancelReply::unconfirmed) return RecoveredJob::unanswered;
      return RecoveredJob::cancelled;
    }
    if (platform::may_still_print(*state)) return RecoveredJob::printing;
    return std::nullopt;
  }
  RecoveredJob found = RecoveredJob::unanswered;
  switch (*state) {
    case SpoolJobState::held:
      found = RecoveredJob::cancelled;
      break;
    case SpoolJobState::waiting:
      found = RecoveredJob::waiting;
      break;
    case SpoolJobState::paused:
      found = RecoveredJob::paused;
      break;
    case SpoolJobState::printing:
      found = RecoveredJob::stopped;
      break;
    case SpoolJobState::printed:
      return RecoveredJob::printed;
    case SpoolJobState::dropped:
      // Cancelled at the queue by someone else, or by the answer "not all" it was given: once let go
      // to print, some of it may be on paper.
      if (entry.released && entry.answer == JobAnswer::none) return RecoveredJob::stopped;
      return std::nullopt;
    case SpoolJobState::unknown:
      return std::nullopt;
  }
  const CancelOutcome cancelled = cancel_by_id(spooler, entry.id);
  switch (cancelled.reply) {
    case CancelReply::cancelled:
      return found;
    case CancelReply::unconfirmed:
      // It may still print: the cancel stays owed.
      return RecoveredJob::unanswered;
    case CancelReply::ended:
      break;
  }
  // It ended meanwhile, by itself.
  if (cancelled.state == SpoolJobState::printed) return RecoveredJob::printed;
  return found == RecoveredJob::cancelled ? found : RecoveredJob::stopped;
}

}  // namespace

RecoveryReport recover_print_jobs(platform::PrintSpooler& spooler, JobJournal& journal) {
  RecoveryReport report{.jobs = {}, .journal = journal.health()};
  auto taken = journal.take_over_ended();
  if (!taken) return report;
  for (const JournalEntry& entry : *taken) {
    const auto settled = settle(spooler, entry);
    if (settled) report.jobs.push_back({.state = *settled, .batch = entry.batch, .batch_unknown = entry.batch_unknown});
    if (settled == RecoveredJob::unanswered) {
      // Left for the next job of this run, and the next start, to cancel, unless the user said all printed.
      if (entry.answer != JobAnswer::all) (void)journal.update(entry.id, [](JournalEntry& kept) { kept.cancel = true; });
      continue;
    }
    (void)journal.remove(entry.id);
  }
  return report;
}

namespace {

constexpr std::array<std::pair<RecoveredJob, const char*>, 7> kKeys{{
    {RecoveredJob::cancelled, "cancelled"},
    {RecoveredJob::waiting, "waiting"},
    {RecoveredJob::paused, "paused"},
    {RecoveredJob::stopped, "stopped"},
    {RecoveredJob::printing, "printing"},
    {RecoveredJob::printed, "printed"},
    {RecoveredJob::unanswered, "unanswered"},
}};

const char* state_key(RecoveredJob state) {
  auto found = std::ranges::find_if(kKeys, [&](const auto& key) { return key.first == state; });
  return found->second;
}

nlohmann::json no_jobs() {
  nlohmann::json counts = nlohmann::json::object();
  for (const auto& [state, key] : kKeys) counts[key] = 0;
  return counts;
}

nlohmann::json to_json(const JournalHealth& health) {
  switch (health.state) {
    case JournalHealth::State::ok:
      break;
    case JournalHealth::State::damaged:
      return {{"state", "damaged"}, {"kept", health.kept}, {"reason", health.reason}};
    case JournalHealth::State::unusable:
      return {{"state", "unusable"}, {"reason", health.reason}};
  }
  return {{"state", "ok"}};
}

}  // namespace

nlohmann::json to_json(const RecoveryReport& report) {
  nlohmann::json unknown = no_jobs();
  nlohmann::json batches = nlohmann::json::object();
  for (const RecoveredEntry& job : report.jobs) {
    nlohmann::json* counts = nullptr;
    if (job.batch_unknown) {
      counts = &unknown;
    } else if (job.batch) {
      if (!batches.contains(*job.batch)) batches[*job.batch] = no_jobs();
      counts = &batches[*job.batch];
    }
    if (counts) (*counts)[state_key(job.state)] = (*counts)[state_key(job.state)].get<int>() + 1;
  }
  return nlohmann::json{{"batches", std::move(batches)}, {"unknown", std::move(unknown)}, {"journal", to_json(report.journal)}};
}

QueueRecovery::QueueRecovery(std::shared_ptr<platform::PrintSpooler> spooler, std::shared_ptr<JobJournal> journal)
    : result_(std::async(std::launch::async,
                         [spooler = std::move(spooler), journal = std::move(journal)] {
                           return recover_print_jobs(*spooler, *journal);
                         })
                  .share()) {}

}  // namespace tq::print
