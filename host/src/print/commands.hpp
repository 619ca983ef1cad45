#pragma once
// The host commands of printing, as the command dispatcher calls them:
// `print_native` (one PDF document of a part to the printer, silently), `list_printers`, `save_pdf`.

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "framework/command.hpp"
#include "framework/main_thread.hpp"
#include "plugins/dialog/file_dialogs.hpp"
#include "print/open_print_jobs.hpp"

namespace tq::print {

// Sends the body's PDF as the next document of the request's job and answers "printed" once the
// spooler has taken it; an empty body with `pages` 0 and `last` ends the job early and answers
// "closed". Rejects with the failure text. Any thread; the spooler's work runs on the blocking pool.
// No time limit: a late real print after a timed-out answer would invite a double-printed cheque.
void print_native(framework::CommandCall call, framework::Responder responder, OpenPrintJobs& jobs);

// The spooler's printers and default printer; never fails. Blocks while the spooler answers: run it
// on the blocking pool.
nlohmann::json list_printers();

// Rejects with a request error before any dialog; afterwards answers a SavePdfReply.
void save_pdf(framework::CommandCall call, framework::Responder responder);

// The same command with its surroundings given (tests).
struct SavePdfServices {
  std::function<void(framework::Task)> run_on_main = framework::post_to_main;
  std::function<void(framework::Task)> run_blocking = framework::spawn_blocking;
  std::function<std::unique_ptr<plugins::FileDialogs>()> dialogs;  // made on the main thread
  std::function<void(const std::filesystem::path&)> allow_file;    // a saved file joins the file scope
};
void save_pdf(framework::CommandCall call, framework::Responder responder, SavePdfServices services);

}  // namespace tq::print
