#include "print/queue_recovery.hpp"

#include <algorithm>

namespace tq::print {

RecoveryReport recover_print_jobs(platform::PrintSpooler& spooler, JobJournal& journal,
                                  const std::vector<JournalEntry>& entries) {
  using platform::SpoolJobState;
  RecoveryReport report;
  for (const JournalEntry& entry : entries) {
    auto state = spooler.job_state(entry.id);
    if (!state) {
      report.jobs.push_back(RecoveredJob::unanswered);
      continue;
    }
    switch (*state) {
      case SpoolJobState::held:
        if (auto cancelled = spooler.cancel_job(entry.id); !cancelled) {
          report.jobs.push_back(RecoveredJob::unanswered);
          continue;
        }
        report.jobs.push_back(RecoveredJob::cancelled);
        break;
      case SpoolJobState::waiting:
      case SpoolJobState::printing:
        report.jobs.push_back(RecoveredJob::printing);
        break;
      case SpoolJobState::printed:
        report.jobs.push_back(RecoveredJob::printed);
        break;
      case SpoolJobState::dropped:
      case SpoolJobState::unknown:
        break;  // nothing of it prints, or it is not ours to speak of
    }
    journal.remove(entry.id);
  }
  return report;
}

nlohmann::json to_json(const RecoveryReport& report) {
  auto count = [&](RecoveredJob kind) { return std::ranges::count(report.jobs, kind); };
  return nlohmann::json{{"cancelled", count(RecoveredJob::cancelled)},
                        {"printing", count(RecoveredJob::printing)},
                        {"printed", count(RecoveredJob::printed)},
                        {"unanswered", count(RecoveredJob::unanswered)}};
}

QueueRecovery::QueueRecovery(std::shared_ptr<platform::PrintSpooler> spooler, std::shared_ptr<JobJournal> journal)
    : result_(std::async(std::launch::async,
                         [spooler = std::move(spooler), journal, entries = journal->entries()] {
                           return recover_print_jobs(*spooler, *journal, entries);
                         })
                  .share()) {}

}  // namespace tq::print
