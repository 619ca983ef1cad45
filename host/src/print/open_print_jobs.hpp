#pragma once
// The print jobs the page has open: one spooler job per part of a print, made of the part's
// documents, which the page sends one `print_native` call at a time. Per job it keeps the spooler's
// job (with its own connection), the printer and the page size. A job's work runs on the blocking
// pool, one step after another; nothing here ever waits on the spooler on the calling thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/main_thread.hpp"
#include "platform/print_spooler.hpp"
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
};

inline constexpr const char* kJobChanged = "PrintFailed: the print job changed its printer or page size";
inline constexpr const char* kPageEnded = "PrintFailed: the page ended while printing";
inline constexpr const char* kJobEnded = "PrintFailed: the print job has already ended";

// Made with std::make_shared: the work it hands to the pool keeps it alive.
class OpenPrintJobs : public std::enable_shared_from_this<OpenPrintJobs> {
 public:
  struct Options {
    std::shared_ptr<platform::PrintSpooler> spooler;
    std::function<void(framework::Task)> run_blocking = framework::spawn_blocking;
  };
  explicit OpenPrintJobs(Options options) : options_(std::move(options)) {}
  OpenPrintJobs(const OpenPrintJobs&) = delete;
  OpenPrintJobs& operator=(const OpenPrintJobs&) = delete;

  // Sends the document as the next one of its job; the first document of an unknown job opens the
  // job on its printer. `reply` gets success once the spooler has accepted the document, or the
  // failure text ("PrinterUnavailable", "PrintFailed: ..."). A document marked last finishes the job;
  // a failing one ends it as `close` does. Any thread.
  void print(JobDocument document, ReplySender reply);

  // Ends the job with the documents it has accepted (they print), then answers success; a job it
  // does not know needs nothing. Any thread.
  void close(std::string_view job, ReplySender reply);

  // Ends the job as `close` does, then answers `failure`: a document refused before it reached the
  // spooler ends its part too. Any thread.
  void refuse(std::string_view job, std::string failure, ReplySender reply);

  // The page that opened the jobs is gone: every job not yet finished is cancelled and nothing of it
  // prints. Their answers, if anyone still waits, are "the page ended while printing". Any thread.
  void cancel_all();

  // Waits until no job has work left, at most `limit`; true when none has. For the end of the
  // program, once the main loop has stopped: blocks the calling thread.
  bool wait_until_idle(std::chrono::milliseconds limit);

 private:
  struct Job;
  struct Step;

  // The job of `id` that still takes documents, or null.
  std::shared_ptr<Job> find_open(std::string_view id) const;
  // Queues `step` on `job` and starts the job's worker when it has none. Releases `lock`.
  void queue(const std::shared_ptr<Job>& job, Step step, std::unique_lock<std::mutex>& lock);
  void end(std::string_view job, std::optional<std::string> failure, ReplySender reply);
  // Runs the job's steps, one after another, until none is left.
  void work(const std::shared_ptr<Job>& job);
  void send(Job& job, Step& step);
  void finish(Job& job, Step& step);
  // Hands `task` to the blocking pool, counted until it has run or was dropped.
  void schedule(framework::Task task);

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<Job>> jobs_;  // every job with an open spooler job or work left
  std::size_t running_ = 0;                 // tasks handed to the pool and not yet finished
};

}  // namespace tq::print
