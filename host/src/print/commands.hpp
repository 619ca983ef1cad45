#pragma once
// The host commands of printing, as the command dispatcher calls them:
// `print_native` (silent print of the shown pages), `list_printers`, `save_pdf`.

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "framework/command.hpp"
#include "framework/main_thread.hpp"
#include "plugins/dialog/file_dialogs.hpp"
#include "print/print_job.hpp"

namespace tq::print {

// Answers "printed", or rejects with the failure text. Any thread; the print itself runs on the main
// thread and the answer comes when the spooler has taken or refused the pages. No time limit: a late
// real print after a timed-out answer would invite a double-printed cheque.
void print_native(framework::CommandCall call, framework::Responder responder);

// The spooler's printers and default printer; never fails. Blocks while the spooler answers: run it
// on the blocking pool.
nlohmann::json list_printers();

// Rejects with a request error before any dialog; afterwards answers a SavePdfReply.
void save_pdf(framework::CommandCall call, framework::Responder responder);

// The same commands with their surroundings given (tests).
using PrintHandOver = std::function<void(PrintJob)>;
void print_native(framework::CommandCall call, framework::Responder responder, const PrintHandOver& hand_over);

struct SavePdfServices {
  std::function<void(framework::Task)> run_on_main = framework::post_to_main;
  std::function<void(framework::Task)> run_blocking = framework::spawn_blocking;
  std::function<std::unique_ptr<plugins::FileDialogs>()> dialogs;  // made on the main thread
  std::function<void(const std::filesystem::path&)> allow_file;    // a saved file joins the file scope
};
void save_pdf(framework::CommandCall call, framework::Responder responder, SavePdfServices services);

}  // namespace tq::print
