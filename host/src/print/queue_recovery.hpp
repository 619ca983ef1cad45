#pragma once
// What became, at the spooler, of the jobs that runs now ended left in the journal (they were killed,
// or ended while the user was still asked about a part). Run once at start, before the page asks its
// "how many came out right" questions. Nothing a question was never answered for may print unseen
// afterwards: whatever of such a job the spooler may still print (held, waiting, at a paused queue, or
// printing) is cancelled here, and what the queue said is reported. A job the user said came out whole
// is left to print. The page reads the report (`print_queue_report`) and tells the user what the
// queue said.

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
  cancelled,   // it was still held (never let go to print): cancelled now, nothing of it printed
  waiting,     // it was waiting to print: cancelled now, nothing of it printed
  paused,      // it was waiting at a paused or stopped queue: cancelled now, nothing of it printed
  stopped,     // it was printing, or cancelled at the queue meanwhile: what printed before is on paper
  printing,    // the user said it came out whole: left to print, it is printing or about to
  printed,     // the spooler printed it
  unanswered,  // the spooler did not answer; the job stays in the journal, to be cancelled later
};

struct RecoveredEntry {
  RecoveredJob state = RecoveredJob::unanswered;
  std::optional<std::string> batch = std::nullopt;  // as the journal named it
  bool batch_unknown = false;                        // the journal's entry named no batch (an older journal)
  bool operator==(const RecoveredEntry&) const = default;
};

struct RecoveryReport {
  std::vector<RecoveredEntry> jobs;  // one per job an ended run left open
  JournalHealth journal;             // how the journal was found at start
};

// Takes over the journal's entries of runs that have ended and settles each with the spooler
// (blocking).
[[nodiscard]] RecoveryReport recover_print_jobs(platform::PrintSpooler& spooler, JobJournal& journal);

// Per batch, what became of its jobs: {"batches": {"<batch>": counts}, "unknown": counts, "journal":
// {"state": "ok" | "damaged" | "unusable", "kept": name, "reason": text}}, where counts hold a number per
// `RecoveredJob` ("cancelled", "waiting", "paused", "stopped", "printing", "printed", "unanswered").
// "unknown" counts the jobs of an older journal that named no batch (the page shows them to every batch,
// as it cannot tell); a job of a print that was no batch's is counted nowhere, as no batch asks about it.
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
