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
// spooler has confirmed it (the last one: and the job was released to print); an empty body with
// `pages` 0 and `last` cancels the job (nothing of the part prints) and answers "closed". Rejects
// with the failure text. Any thread; the spooler's work runs on the blocking pool, each call to it
// within the spooler's time limit: a job that got no answer is cancelled, so it never prints later.
void print_native(framework::CommandCall call, framework::Responder responder, OpenPrintJobs& jobs);

// The spooler's printers and default printer, or "PrintFailed: the printer server did not answer".
// Blocks while the spooler answers (within its time limit): run it on the blocking pool.
std::expected<nlohmann::json, std::string> list_printers(platform::PrintSpooler& spooler);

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
