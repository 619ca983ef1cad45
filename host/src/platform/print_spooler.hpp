#pragma once
// The system's print spooler: which printers exist, which one is the default, and handing it a
// finished PDF for one of them. Linux talks to CUPS; Windows would use the print spooler API.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tq::platform {

// The printers as the spooler lists them: names as given (white space, repeats and all), in order.
struct SpoolerPrinters {
  std::vector<std::string> names;
  std::optional<std::string> default_name;
};

// A PDF to print on one queue, page for page: one copy, one page per side, one-sided, no scaling.
struct SpoolJob {
  std::optional<std::string> printer;  // none: the default queue
  std::string pdf_path;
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

class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;
  // Never fails: a spooler that cannot be asked lists nothing.
  [[nodiscard]] virtual SpoolerPrinters printers() = 0;
  // Blocks until the spooler has accepted or refused the whole document.
  [[nodiscard]] virtual std::expected<void, SpoolError> submit(const SpoolJob& job) = 0;
};

// The CUPS spooler named by the environment (CUPS_SERVER, ~/.cups/lpoptions), else the system's.
[[nodiscard]] std::unique_ptr<PrintSpooler> make_print_spooler();

}  // namespace tq::platform
