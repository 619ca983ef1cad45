#pragma once
// The system's print spooler: which printers exist, which one is the default, and print jobs made of
// one or more PDF documents. Linux talks to CUPS; Windows would use the print spooler API.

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
  };
  Kind kind = Kind::failed;
  std::string reason;
};

// One job on a queue. The spooler holds it, printing nothing, until its last document has arrived or
// it is closed; so no other job can land between its documents. Each job talks to the spooler over a
// connection of its own. Blocking calls: run them on the blocking pool.
class SpooledJob {
 public:
  virtual ~SpooledJob() = default;
  // Hands over one whole PDF and waits until the spooler has accepted or refused it. `last` ends the
  // job, which then prints. One document at a time.
  [[nodiscard]] virtual std::expected<void, SpoolError> send_document(std::string_view pdf, bool last) = 0;
  // Ends the job with the documents it has accepted: they print, nothing more is awaited.
  [[nodiscard]] virtual std::expected<void, SpoolError> close() = 0;
  // Drops the job: nothing of it prints. Any thread, also while a document is on its way.
  [[nodiscard]] virtual std::expected<void, SpoolError> cancel() = 0;
};

class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;
  // Never fails: a spooler that cannot be asked lists nothing.
  [[nodiscard]] virtual SpoolerPrinters printers() = 0;
  // Creates a job on the queue and waits for the spooler's verdict. The job prints nothing until a
  // document marked last arrives or it is closed.
  [[nodiscard]] virtual std::expected<std::unique_ptr<SpooledJob>, SpoolError> open_job(
      const SpoolJobOptions& options) = 0;
};

// The CUPS spooler named by the environment (CUPS_SERVER, ~/.cups/lpoptions), else the system's.
[[nodiscard]] std::unique_ptr<PrintSpooler> make_print_spooler();

}  // namespace tq::platform
