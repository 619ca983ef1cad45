/*
 * Carries out the page's print and save commands, each of which checks its input before anything
 * slow starts. print_native hands a checked document to OpenPrintJobs and replies later, through a
 * reply slot. save_pdf hops from the calling thread to the main thread for the dialog and then to
 * the blocking pool for the write. The Responder is moved along with the work at each step, so
 * whoever holds it last owes the page its answer.
 */
#include "print/commands.hpp"

#include <glib.h>

#include "platform/print_spooler.hpp"
#include "platform/save_dialog.hpp"
#include "plugins/app_folders.hpp"
#include "print/pdf_file.hpp"
#include "print/print_request.hpp"
#include "print/printer_list.hpp"
#include "print/save_pdf_request.hpp"
#include "print/whole_pdf.hpp"

namespace tq::print {
namespace {

using framework::CommandCall;
using framework::Responder;

constexpr const char* kNotAPdf = "PrintFailed: the document is not a PDF";

// What keeps a document from the printer before the spooler is asked.
std::expected<void, std::string> check_document(const PrintRequest& request, std::string_view pdf) {
  // The request's own limits and the size come first, so the PDF is only parsed once both have
  // passed.
  if (auto fits = check_print_request(request); !fits) return fits;
  if (pdf.size() > kMaxPdfBytes) return std::unexpected("PrintFailed: the PDF is too large");
  if (!holds_whole_pdf(pdf)) return std::unexpected(kNotAPdf);
  const auto pages = pdf_page_count(pdf);
  if (!pages) return std::unexpected(kNotAPdf);
  // A request for 3 pages with a 2-page PDF is refused with "holds 2 pages, not 3".
  if (*pages != request.pages)
    return std::unexpected("PrintFailed: the document holds " + std::to_string(*pages) + " pages, not " +
                           std::to_string(request.pages));
  return {};
}

// Writes the chosen file on the blocking pool and answers the SavePdfReply. If the task is dropped
// before it runs, or fails, the page still gets an "io" answer.
class PdfWrite {
 public:
  PdfWrite(std::string bytes, std::filesystem::path path, Responder responder,
           std::function<void(const std::filesystem::path&)> allow_file)
      : bytes_(std::move(bytes)),
        path_(std::move(path)),
        responder_(std::move(responder)),
        allow_file_(std::move(allow_file)) {}
  // The task is moved on its way to the pool and each moved-from shell is destroyed too, so a
  // moved-from Responder has to count as answered, or the destructor would reply for it.
  PdfWrite(PdfWrite&&) noexcept = default;
  PdfWrite& operator=(PdfWrite&&) noexcept = default;
  ~PdfWrite() {
    if (!responder_.answered()) responder_.resolve(to_json(io_failure_reply("the file write did not run")));
  }

  void operator()() {
    const std::string display = display_path();
    try {
      auto written = write_pdf_file(path_, bytes_);
      bytes_ = {};
      if (!written) return responder_.resolve(to_json(io_failure_reply(display + ": " + written.error())));
      // The file joins the scope before the reply goes out, so a page that uses the path at once
      // finds it allowed.
      if (allow_file_) allow_file_(path_);
      responder_.resolve(to_json(saved_reply(display)));
    } catch (const std::exception& error) {
      responder_.resolve(to_json(io_failure_reply(std::string("the file write failed: ") + error.what())));
    }
  }

 private:
  [[nodiscard]] std::string display_path() const {
    // File names on Linux may hold bytes that are not UTF-8, which JSON text cannot carry. GLib
    // returns a readable copy, which must be freed with g_free; it is for display only, and path_
    // stays the name used for the file.
    gchar* display = g_filename_display_name(path_.c_str());
    std::string out = display;
    g_free(display);
    return out;
  }

  std::string bytes_;
  std::filesystem::path path_;
  Responder responder_;
  std::function<void(const std::filesystem::path&)> allow_file_;
};

}  // namespace

void print_native(CommandCall call, Responder responder, OpenPrintJobs& jobs) {
  // Only the main window's page reaches the command channel; a call without a window is not one.
  if (call.window_label.empty()) return responder.reject("current webview is not a WebviewWindow");

  auto request = read_print_request(call);
  if (!request) return responder.reject(request.error());

  // An empty document of no pages ends the part early: nothing of it prints unless it was already
  // let go to print, which the page hears ("released") so that it asks how many came out right.
  if (call.body.empty() && request->pages == 0 && request->last)
    return responder.resolve(jobs.close(request->job) == ClosedPart::released ? "released" : "closed");
  // check_document only views the body, so it has to run before the body is moved into the
  // JobDocument below.
  if (auto fits = check_document(*request, call.body); !fits) {
    // The job is told of the refusal as well as the page, since this document will never reach it
    // through print.
    jobs.refuse(request->job);
    return responder.reject(std::move(fits.error()));
  }
  auto slot = make_reply_slot();
  // The handler is attached before the sender is handed over, so an answer given during jobs.print
  // already has a taker. An empty outcome means that the job ended without answering; an outcome
  // holding an error carries its own text.
  std::move(slot.receiver).on_answer([responder = std::move(responder)](std::optional<PrintOutcome> outcome) mutable {
    if (!outcome) return responder.reject(kPrintEndedWithoutAnswer);
    if (!*outcome) return responder.reject(outcome->error());
    responder.resolve("printed");
  });
  // The members are given by position, so a change to the order in JobDocument must be repeated
  // here.
  jobs.print(JobDocument{std::move(request->job), std::move(request->printer), request->page_width_mm,
                         request->page_height_mm, std::move(call.body), request->last, std::move(request->batch),
                         request->index, request->asks},
             std::move(slot.sender));
}

std::expected<nlohmann::json, std::string> list_printers(platform::PrintSpooler& spooler) {
  auto listed = spooler.printers();
  if (!listed) return std::unexpected("PrintFailed: " + listed.error().reason);
  return to_json(make_printer_list(*listed));
}

void save_pdf(CommandCall call, Responder responder, SavePdfServices services) {
  auto request = read_save_pdf_request(std::move(call));
  if (!request) return responder.reject(request.error());

  // services is copied, not moved, because run_on_main is still called on it after this lambda has
  // been built.
  auto ask = [request = std::move(*request), responder = std::move(responder), services]() mutable {
    auto dialogs = services.dialogs();
    plugins::SaveDialogOptions options{.title = {}, .filters = {{"PDF", {"pdf"}}}, .default_path = request.file_name};
    // dialogs ends with this task, so the callback owns all it needs: the bytes, the responder and
    // the services.
    dialogs->save(std::move(options), [bytes = std::move(request.bytes), responder = std::move(responder),
                                       services](std::vector<std::string> paths) mutable {
      // No chosen path means that the user cancelled, which resolves with a reply of its own and
      // is not a failure.
      if (paths.empty()) return responder.resolve(to_json(cancelled_reply()));
      services.run_blocking(
          PdfWrite(std::move(bytes), std::filesystem::path(paths.front()), std::move(responder), services.allow_file));
    });
  };
  services.run_on_main(std::move(ask));
}

void save_pdf(CommandCall call, Responder responder) {
  // run_on_main and run_blocking are left out and so keep the defaults declared in the struct.
  SavePdfServices services{
      .dialogs = platform::make_save_dialogs,
      .allow_file = [](const std::filesystem::path& path) { plugins::program_file_scope()->allow_file(path.string()); },
  };
  save_pdf(std::move(call), std::move(responder), std::move(services));
}

}  // namespace tq::print
