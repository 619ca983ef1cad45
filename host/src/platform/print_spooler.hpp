#pragma once
// The system's print spooler: which printers exist, which one is the default, and print jobs made of
// one or more PDF documents. Linux talks to CUPS; Windows would use the print spooler API.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq::platform {

// The printers as the spooler lists them: names as given (white space, repeats and all), in order.
struct SpoolerPrinters {
  std::vector<std::string> names;
  std::optional<std::string> default_name;
};

// How every document of one job prints, page for page: one copy, one page per side, one-sided, no
// scaling, on paper of the page size.
struct SpoolJobOptions {
  std::optional<std::string> printer;  // none: the default queue
  double page_width_mm = 0;
  double page_height_mm = 0;
  std::string title;
};

struct SpoolError {
  enum class Kind {
    unavailable,  // no such queue, no queue at all, or the queue refuses jobs
    failed,       // anything else; `reason` says what
    silent,       // no answer of the spooler's own: the time limit passed, the connection was cut or
                  // reset before the answer, or the call was cancelled; the request may have been
                  // carried out or not
  };
  Kind kind = Kind::failed;
  std::string reason;
};

// Where a job of ours stands at the spooler.
enum class SpoolJobState {
  held,      // waiting for its documents or its release: prints nothing
  waiting,   // released, not yet printing
  paused,    // released, but its queue is paused or stopped (switched off, out of paper, a failing
             // printer): it prints once the queue goes on
  printing,  // the printer is printing it
  printed,   // done
  dropped,   // cancelled or aborted: nothing more of it prints
  unknown,   // the spooler no longer knows it
};

// Whether the spooler may still print some of a job in this state.
[[nodiscard]] constexpr bool may_still_print(SpoolJobState state) {
  return state == SpoolJobState::held || state == SpoolJobState::waiting || state == SpoolJobState::paused ||
         state == SpoolJobState::printing;
}

// One job on a queue. The spooler holds it, printing nothing, until it is released: its documents
// arrive one by one while it waits, and if the program ends (or is killed) before the release, the
// job stays held and never prints. So no other job can land between its documents either. Each job
// talks to the spooler over a connection of its own. Blocking calls (each within the spooler's time
// limit): run them on the blocking pool.
class SpooledJob {
 public:
  virtual ~SpooledJob() = default;
  // The spooler's id of the job.
  [[nodiscard]] virtual int id() const = 0;
  // Hands over one whole PDF and waits until the spooler has confirmed it; no answer within the time
  // limit is a failure. `last` says no document follows. One document at a time.
  [[nodiscard]] virtual std::expected<void, SpoolError> send_document(std::string_view pdf, bool last) = 0;
  // Lets the job print, once its last document has been confirmed.
  [[nodiscard]] virtual std::expected<void, SpoolError> release() = 0;
  // Drops the job: nothing of it prints. Any thread, also while a document is on its way: that
  // document's wait ends at once with a `silent` failure.
  [[nodiscard]] virtual std::expected<void, SpoolError> cancel() = 0;
};

class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;
  // The queues, or why they could not be listed (the spooler did not answer).
  [[nodiscard]] virtual std::expected<SpoolerPrinters, SpoolError> printers() = 0;
  // Creates a held job on the queue and waits for the spooler's verdict.
  [[nodiscard]] virtual std::expected<std::unique_ptr<SpooledJob>, SpoolError> open_job(
      const SpoolJobOptions& options) = 0;
  // A job of ours, by its id (one of an earlier run too); `unknown` for a job that is not ours.
  [[nodiscard]] virtual std::expected<SpoolJobState, SpoolError> job_state(int id) = 0;
  // Drops a job of ours by its id: nothing more of it prints. A job that has already ended (printed,
  // cancelled) is refused with a `failed` error; a failure of any kind confirms nothing of the job's
  // fate, which only its state tells (print/spooler_replies.hpp).
  [[nodiscard]] virtual std::expected<void, SpoolError> cancel_job(int id) = 0;
};

// How long a call waits for the spooler's answer when nothing else is set.
inline constexpr std::chrono::milliseconds kSpoolerTimeLimit{30'000};

// The CUPS spooler named by the environment (CUPS_SERVER, ~/.cups/lpoptions), else the system's.
// Every call waits at most `limit` for the spooler (between two pieces of a document on its way).
[[nodiscard]] std::unique_ptr<PrintSpooler> make_print_spooler(std::chrono::milliseconds limit = kSpoolerTimeLimit);

}  // namespace tq::platform
