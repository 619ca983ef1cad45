#include "print/queue_recovery.hpp"

#include <algorithm>

namespace tq::print {

RecoveryReport recover_print_jobs(platform::PrintSpooler& spooler, JobJournal& journal,
                                  const std::vector<JournalEntry>& entries) {
  using platform::SpoolJobState;
  RecoveryReport report;
  for (const JournalEntry& entry : entries) {
    auto of = [&](RecoveredJob state) {
      return RecoveredEntry{.state = state, .batch = entry.batch, .batch_unknown = entry.batch_unknown};
    };
    auto state = spooler.job_state(entry.id);
    if (!state) {
      report.jobs.push_back(of(RecoveredJob::unanswered));
      continue;
    }
    switch (*state) {
      case SpoolJobState::held:
        if (auto cancelled = spooler.cancel_job(entry.id); !cancelled) {
          report.jobs.push_back(of(RecoveredJob::unanswered));
          continue;
        }
        report.jobs.push_back(of(RecoveredJob::cancelled));
        break;
      case SpoolJobState::waiting:
      case SpoolJobState::printing:
        report.jobs.push_back(of(RecoveredJob::printing));
        break;
      case SpoolJobState::printed:
        report.jobs.push_back(of(RecoveredJob::printed));
        break;
      case SpoolJobState::dropped:
      case SpoolJobState::unknown:
        break;  // nothing of it prints, or it is not ours to speak of
    }
    journal.remove(entry.id);
  }
  return report;
}

namespace {

const char* state_key(RecoveredJob state) {
  switch (state) {
    case RecoveredJob::cancelled:
      return "cancelled";
    case RecoveredJob::printing:
      return "printing";
    case RecoveredJob::printed:
      return "printed";
    case RecoveredJob::unanswered:
      break;
  }
  return "unanswered";
}

nlohmann::json no_jobs() { return nlohmann::json{{"cancelled", 0}, {"printing", 0}, {"printed", 0}, {"unanswered", 0}}; }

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
  return nlohmann::json{{"batches", std::move(batches)}, {"unknown", std::move(unknown)}};
}

QueueRecovery::QueueRecovery(std::shared_ptr<platform::PrintSpooler> spooler, std::shared_ptr<JobJournal> journal)
    : result_(std::async(std::launch::async,
                         [spooler = std::move(spooler), journal, entries = journal->entries()] {
                           return recover_print_jobs(*spooler, *journal, entries);
                         })
                  .share()) {}

}  // namespace tq::print
