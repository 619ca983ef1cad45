#pragma once
// What became, at the spooler, of the jobs an earlier run left in the journal (it ended, or was
// killed, before it could release or cancel them). Run once at start, before the page asks its
// "how many came out right" questions: a job still held (it never had all its documents, so it has
// printed nothing) is cancelled here; one the spooler let go is reported as it stands. The page reads
// the report (`print_queue_report`) and tells the user what the queue said.

#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/print_spooler.hpp"
#include "print/job_journal.hpp"

namespace tq::print {

enum class RecoveredJob {
  cancelled,   // it was still held: cancelled now, nothing of it printed
  printing,    // the spooler let it go: it is printing or waiting to print
  printed,     // the spooler printed it
  unanswered,  // the spooler did not answer; the job stays in the journal for the next start
};

struct RecoveredEntry {
  RecoveredJob state = RecoveredJob::unanswered;
  std::optional<std::string> batch = std::nullopt;  // as the journal named it
  bool batch_unknown = false;                        // the journal's entry named no batch (an older journal)
  bool operator==(const RecoveredEntry&) const = default;
};

struct RecoveryReport {
  std::vector<RecoveredEntry> jobs;  // one per job of the earlier run that was still open
};

// Asks the spooler about each of `entries` (what the journal held at start) and settles them in the
// journal (blocking).
[[nodiscard]] RecoveryReport recover_print_jobs(platform::PrintSpooler& spooler, JobJournal& journal,
                                                const std::vector<JournalEntry>& entries);

// Per batch, what became of its jobs: {"batches": {"<batch>": counts}, "unknown": counts}, where
// counts are {"cancelled": n, "printing": n, "printed": n, "unanswered": n}. "unknown" counts the jobs
// of an older journal that named no batch (the page shows them to every batch, as it cannot tell);
// a job of a print that was no batch's is counted nowhere, as no batch asks about it.
[[nodiscard]] nlohmann::json to_json(const RecoveryReport& report);

// The recovery of this start, run on a thread of its own from construction; the report waits for it.
class QueueRecovery {
 public:
  QueueRecovery(std::shared_ptr<platform::PrintSpooler> spooler, std::shared_ptr<JobJournal> journal);
  [[nodiscard]] RecoveryReport report() const { return result_.get(); }

 private:
  std::shared_future<RecoveryReport> result_;
};

}  // namespace tq::print
