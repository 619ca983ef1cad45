#pragma once
// The spooler jobs the program has made and not yet seen settled, kept in a small file of the data
// folder ("print-jobs.json") from the moment the spooler names a job, before its first document goes.
// A job is held at the spooler until its last document has been confirmed and it is released, so a job
// never released has printed nothing. One the user is asked about stays after its release until the
// user has answered, for a released job may wait at a paused queue, or be printing, while the
// user says "none printed": such a job is cancelled before the answer is recorded, and the next start
// cancels what is left of a job whose question was never answered (see queue_recovery.hpp).
//
// Several copies of the program may run on one data folder. Each entry names the run that looks after
// its job, and each run holds a lock of its own for as long as it runs ("print-runs/<run>.lock"): a run
// only ever takes over the jobs of runs that have ended. Every change reads the file anew and writes it
// whole (a new file renamed over it) under a lock beside it ("print-jobs.lock"), so no run's change
// undoes another's. Any thread; blocking (file system).

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_descriptor.hpp"

namespace tq::print {

// What the user said of a released job's cheques.
enum class JobAnswer {
  none,     // not yet asked, or not yet answered
  all,      // all came out right: the job is left to print, and leaves once the answer is recorded
  not_all,  // fewer than all: nothing more of it may print
};

struct JournalEntry {
  int id = 0;  // the spooler's job id
  // The run that looks after the job; empty in a file written before runs were named (no run does).
  std::string owner = {};
  std::optional<std::string> part = std::nullopt;   // the page's id of the part the job prints
  std::optional<std::string> batch = std::nullopt;  // the batch whose part it is; none for another print
  // Read from a file written before entries named their batch: whose the job was is not known.
  bool batch_unknown = false;
  bool released = false;  // its release was asked for: the spooler may print it
  bool asks = false;      // the user is asked how many of its cheques came out right
  JobAnswer answer = JobAnswer::none;
  bool cancel = false;  // it must not print: a cancel was asked for and not yet confirmed
  bool operator==(const JournalEntry&) const = default;
};

// How the file was found at start.
struct JournalHealth {
  enum class State {
    ok,
    damaged,   // it could not be read as a journal: kept aside under `kept`, what could be read taken in
    unusable,  // it cannot be read or written at all (`reason`): nothing can be printed
  };
  State state = State::ok;
  std::string kept = {};    // damaged: the name the damaged file was kept under, beside the journal
  std::string reason = {};  // the system's words for what failed
};

class JobJournal {
 public:
  // Reads what earlier runs left and marks this run as running. No file: the journal lives in memory
  // only. `log` hears of a damaged file found (one line each); standard error when not given.
  explicit JobJournal(std::optional<std::filesystem::path> file,
                      std::function<void(std::string_view)> log = nullptr);
  ~JobJournal();
  JobJournal(const JobJournal&) = delete;
  JobJournal& operator=(const JobJournal&) = delete;

  // This run's name in the entries it owns.
  [[nodiscard]] const std::string& run() const { return run_; }
  [[nodiscard]] const JournalHealth& health() const { return health_; }

  // Writes the journal as it stands: whether a job could be recorded now. Asked before a job is made,
  // so that a print that could not be recorded never reaches the spooler.
  [[nodiscard]] std::expected<void, std::string> check_writable();
  // Records a new job as this run's.
  [[nodiscard]] std::expected<void, std::string> add(JournalEntry entry);
  // Changes the entry of job `id`; fails (`not_listed`) when the journal holds none.
  [[nodiscard]] std::expected<void, std::string> update(int id, const std::function<void(JournalEntry&)>& change);
  [[nodiscard]] std::expected<void, std::string> remove(int id);
  // Every entry, of every run, as the file holds them now.
  [[nodiscard]] std::expected<std::vector<JournalEntry>, std::string> entries();
  // The entries of runs that have ended become this run's (their runs' marks are cleared away); answers
  // the entries taken over.
  [[nodiscard]] std::expected<std::vector<JournalEntry>, std::string> take_over_ended();
  // Whether the run `owner` is still running (this one is; an entry without a run is nobody's).
  [[nodiscard]] bool running(std::string_view owner) const;

 private:
  struct Files;
  // Reads the entries, lets `change` alter them, and writes them back when it says it did.
  std::expected<void, std::string> change_entries(const std::function<bool(std::vector<JournalEntry>&)>& change,
                                                  bool own = false);
  // Under the file's lock. A damaged file is kept aside (its new name in `kept_as`) and what could be
  // read of it written anew.
  std::expected<std::vector<JournalEntry>, std::string> read_locked(std::optional<std::string>* kept_as = nullptr);

  const std::optional<std::filesystem::path> file_;
  const std::function<void(std::string_view)> log_;
  const std::string run_;
  platform::FileDescriptor run_lock_;  // held for as long as this run lives
  std::string run_lock_error_;  // why this run could not be marked as running
  JournalHealth health_;
  std::mutex mutex_;  // one change at a time within this run; the file's lock is for the others
  std::vector<JournalEntry> memory_;  // the entries when there is no file
};

inline constexpr const char* kJobJournalFileName = "print-jobs.json";

// The start of every failure text about the journal, as the page reads it.
inline constexpr const char* kNotRecorded = "PrintFailed: the print job could not be recorded: ";

// Why a change of job `id` found nothing to change.
[[nodiscard]] std::string not_listed(int id);

}  // namespace tq::print
