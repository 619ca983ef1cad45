#pragma once
// The silent print of what the main window's page shows in print media, with no dialog.
// Linux: WebKit renders the pages into a private PDF, then the spooler prints that file.

#include <functional>
#include <memory>

#include "framework/main_thread.hpp"
#include "platform/print_spooler.hpp"
#include "print/print_job.hpp"

namespace tq::platform {

class WebViewPrinter {
 public:
  virtual ~WebViewPrinter() = default;
  // Main thread. Every outcome goes into the job's reply; nothing else is answered.
  virtual void print(print::PrintJob job) = 0;
};

struct WebViewPrinterOptions {
  std::shared_ptr<PrintSpooler> spooler;
  // Where the spooler's blocking work runs (the blocking pool by default).
  std::function<void(framework::Task)> run_blocking = framework::spawn_blocking;
};

// Prints the main window's web view.
[[nodiscard]] std::unique_ptr<WebViewPrinter> make_web_view_printer(WebViewPrinterOptions options);

}  // namespace tq::platform
