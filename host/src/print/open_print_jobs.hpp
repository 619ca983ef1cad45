#pragma once
// The print jobs the page has open: one spooler job per part of a print, made of the part's
// documents, which the page sends one `print_native` call at a time, numbered from 0. Per job it keeps
// the spooler's job (with its own connection), the printer and the page size. The spooler holds the job
// until its last document is confirmed and only then is it released to print: a part that fails, is
// cancelled, or is left unfinished (the page went elsewhere, the program was killed) never prints.
// Every job the spooler names is written to the journal before its first document goes; a job that
// cannot be written there is never made. A job leaves the journal once cancelled, or once released when
// nobody is asked about it; one the user is asked about stays until the answer (queue_answers.hpp). A
// job's work runs on the blocking pool, one step after another; nothing here ever waits on the spooler
// on the calling thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/main_thread.hpp"
#include "platform/print_spooler.hpp"
#include "print/job_journal.hpp"
#include "print/reply_slot.hpp"

namespace tq::print {

// One document of a part, checked and ready for the spooler.
struct JobDocument {
  std::string job;  // the page's id of the part
  std::optional<std::string> printer;
  double page_width_mm = 0;
  double page_height_mm = 0;
  std::string pdf;  // a whole PDF
  bool last = false;
  std::optional<std::string> batch;  // the page's batch the part prints, named in the journal
  std::uint32_t index = 0;           // the document's place in its part, from 0
  bool asks = false;                 // the user is asked about the part once it is released
};

inline constexpr const char* kJobChanged = "PrintFailed: the print job changed its printer or page size";
inline constexpr const char* kPageEnded = "PrintFailed: the page ended while printing";
inline constexpr const char* kJobEnded = "PrintFailed: the print job has already ended";
inline constexpr const char* kPrintCancelled = "PrintFailed: the print was cancelled";
inline constexpr const char* kDocumentOnItsWay = "PrintFailed: another document of the print job was still on its way";
inline constexpr const char* kDocumentOutOfOrder = "PrintFailed: a document of the print job came out of its order";
// The release of a part the user is asked about was not confirmed, and the job's state did not settle
// it (cancelled at the queue, no longer known, or no answer): some of it may have printed, or may
// still. The page asks the user, with what the queue says, rather than reporting that nothing printed.
inline constexpr const char* kReleaseUnconfirmed =
    "PrintFailed: the printer server did not confirm that the part was let go to print (the part may print)";

// How often owed cancels are asked for again while the program runs.
inline constexpr std::chrono::milliseconds kRetryOwedCancels{5'000};

// What became of a part the page ended early.
enum class ClosedPart {
  closed,    // nothing of it prints (it was held, and is cancelled)
  released,  // it was already let go to print (or on its way there): its cheques may print
};

// Made with std::make_shared: the work it hands to the pool keeps it alive.
class OpenPrintJobs : public std::enable_shared_from_this<OpenPrintJobs> {
 public:
  struct Options {
    std::shared_ptr<platform::PrintSpooler> spooler;
    std::function<void(framework::Task)> run_blocking = framework::spawn_blocking;
    std::shared_ptr<JobJournal> journal = std::make_shared<JobJournal>(std::nullopt);
  };
  explicit OpenPrintJobs(Options options) : options_(std::move(options)) {}
  ~OpenPrintJobs();
  OpenPrintJobs(const OpenPrintJobs&) = delete;
  OpenPrintJobs& operator=(const OpenPrintJobs&) = delete;

  // Sends the document as the next one of its job; the first document of an unknown job opens the
  // job on its printer. `reply` gets success once the spooler has confirmed the document (and, for
  // the one marked last, released the job to print), or the failure text ("PrinterUnavailable",
  // "PrintFailed: ..."). A failing document cancels its job: nothing of the part prints. A document
  // for a job that has ended, or one that comes while another of its job is on its way, is refused
  // (the second also cancels the job). Any thread.
  void print(JobDocument document, ReplySender reply);

  // The page ends the part early (it failed or was cancelled). Unless its release has begun, the job
  // is cancelled and a document on its way stops waiting (its answer: "the print was cancelled"):
  // nothing of the part prints, whatever the spooler answers to the cancel (the job stays held; an
  // unconfirmed cancel is tried again), so the answer comes at once. Any thread.
  ClosedPart close(std::string_view job);

  // A document refused before it reached the spooler: its job is cancelled as `close` does. Any thread.
  void refuse(std::string_view job);

  // Asks again for every cancel of this run's jobs that the spooler has not confirmed (blocking).
  void retry_cancels();

  // From now on, every `every`, asks again for the cancels still owed (on the blocking pool; a thread
  // of its own, ending with this object, keeps the time). `first` runs before the first round: the
  // start's own settling of the journal, which the rounds must not cross. A cut connection or a
  // stopped server then costs no more than a round: the cancel lands soon after the server answers
  // again, before a paused queue is likely to go on.
  void keep_retrying(std::chrono::milliseconds every, std::function<void()> first = nullptr);

  // The page that opened the jobs is gone: every job not yet released is cancelled and nothing of it
  // prints. Their answers, if anyone still waits, are "the page ended while printing". Any thread.
  void cancel_all();

  // Waits until no job has work left, at most `limit`; true when none has. For the end of the
  // program, once the main loop has stopped: blocks the calling thread.
  bool wait_until_idle(std::chrono::milliseconds limit);

 private:
  struct Job;
  struct Step;

  // The job of `id`, or null.
  std::shared_ptr<Job> find(std::string_view id) const;
  // Queues `step` on `job` and starts the job's worker when it has none. Releases `lock`.
  void queue(const std::shared_ptr<Job>& job, Step step, std::unique_lock<std::mutex>& lock);
  // Marks `job` cancelled with `reason` for whatever of it still waits, and answers its spooler job
  // for the caller to cancel (off the lock). A job whose release has begun is left alone. Under the lock.
  std::shared_ptr<platform::SpooledJob> cancel_locked(Job& job, std::string reason);
  // Cancels the spooler's job in the background.
  void cancel_later(std::shared_ptr<platform::SpooledJob> spooled);
  // Cancels the spooler's job; one that can print no more leaves the journal, one that may still
  // print is kept, its cancel owed, to be tried again.
  void cancel_spooled(const std::shared_ptr<platform::SpooledJob>& spooled);
  void remember_ended(std::string_view id);  // under the lock
  [[nodiscard]] bool has_ended(std::string_view id) const;  // under the lock
  // Runs the job's steps, one after another, until none is left.
  void work(const std::shared_ptr<Job>& job);
  void send(Job& job, Step& step);
  // Hands `task` to the blocking pool, counted until it has run or was dropped.
  void schedule(framework::Task task);

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<Job>> jobs_;  // every job with an open spooler job or work left
  std::deque<std::string> ended_;           // ids of recent jobs that ended: a late document is refused
  std::deque<std::string> released_;        // ids of recent parts let go to print
  std::set<int> uncancelled_;               // jobs whose cancel the spooler never confirmed
  std::size_t running_ = 0;                 // tasks handed to the pool and not yet finished
  std::mutex retry_mutex_;                  // one round of owed cancels at a time
  std::atomic<bool> retrying_ = false;      // a round of `keep_retrying` is queued or running
  std::jthread retrier_;                    // last: stopped and joined before anything it uses goes
};

}  // namespace tq::print
