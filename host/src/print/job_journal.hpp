#pragma once
// The spooler jobs the program has made and not yet seen end, kept in a small file of the data folder
// ("print-jobs.json") from the moment the spooler names a job, before its first document goes. A job
// is held at the spooler until its last document has been confirmed and it is released, so a job of
// the journal that was never released has printed nothing; if the program ended before it could
// cancel such a job, the next start does (see queue_recovery.hpp). Each entry names the batch whose
// part the job printed, so that the report of the next start reaches that batch's question only. The
// file is replaced whole, never written in place. Any thread.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tq::print {

struct JournalEntry {
  int id = 0;             // the spooler's job id
  bool released = false;  // every document was confirmed and the job let go to print
  // The batch whose part the job printed; none for a print that was no batch's.
  std::optional<std::string> batch = std::nullopt;
  // Read from a journal written before entries named their batch: whose the job was is not known.
  bool batch_unknown = false;
  bool operator==(const JournalEntry&) const = default;
};

class JobJournal {
 public:
  // Reads what an earlier run left; a missing or unreadable file is an empty journal. No file: the
  // journal lives in memory only.
  explicit JobJournal(std::optional<std::filesystem::path> file);

  void add(int id, std::optional<std::string> batch = std::nullopt);
  void released(int id);
  void remove(int id);
  [[nodiscard]] std::vector<JournalEntry> entries() const;

 private:
  void save() const;  // under the lock

  const std::optional<std::filesystem::path> file_;
  mutable std::mutex mutex_;
  std::vector<JournalEntry> entries_;
};

inline constexpr const char* kJobJournalFileName = "print-jobs.json";

}  // namespace tq::print
