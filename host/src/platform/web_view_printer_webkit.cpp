#include "platform/web_view_printer_webkit.hpp"

#include <fcntl.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string_view>

#include "framework/gtk/handles.hpp"
#include "framework/gtk/main_view.hpp"
#include "print/rendered_pdf.hpp"

namespace tq::platform {
namespace {

using framework::gtk::GCharPtr;
using framework::gtk::GErrorPtr;
using framework::gtk::GObjectRef;
using framework::gtk::SignalConnection;

constexpr std::string_view kJobTitle = "Tallyquill";
constexpr std::string_view kNotRendered = "the pages could not be rendered";

print::PrintOutcome failure(std::string_view reason) { return std::unexpected("PrintFailed: " + std::string(reason)); }

// A folder only this user can enter, holding the one file WebKit renders the pages into (0600).
// Both are removed when the last owner lets go, on every path.
class PrivatePdf {
 public:
  static std::expected<PrivatePdf, std::string> create() {
    GError* raw_error = nullptr;
    GCharPtr dir(g_dir_make_tmp("tallyquill-print-XXXXXX", &raw_error));
    GErrorPtr error(raw_error);
    if (!dir) return std::unexpected(std::string("no private folder for the printed pages: ") + error->message);
    PrivatePdf pdf(std::filesystem::path(dir.get()));
    const int fd = ::open(pdf.file().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(std::string("no private file for the printed pages"));
    ::close(fd);
    return pdf;
  }

  PrivatePdf(PrivatePdf&& other) noexcept : dir_(std::exchange(other.dir_, {})) {}
  PrivatePdf& operator=(PrivatePdf&&) = delete;
  PrivatePdf(const PrivatePdf&) = delete;
  PrivatePdf& operator=(const PrivatePdf&) = delete;
  ~PrivatePdf() {
    if (dir_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  [[nodiscard]] std::filesystem::path file() const { return dir_ / "pages.pdf"; }

 private:
  explicit PrivatePdf(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::filesystem::path dir_;
};

// Drops a reference from an idle callback: WebKit may still be inside a signal of the object.
void unref_when_idle(gpointer object) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) {
        g_object_unref(data);
        return G_SOURCE_REMOVE;
      },
      object, nullptr);
}

// One print from start to the spooler's verdict. Shared by the GTK callbacks it waits for.
struct PrintRun {
  PrintRun(print::PrintJob print_job, WebViewPrinterOptions print_options, std::function<void()> view_free)
      : job(std::move(print_job)), options(std::move(print_options)), release_view(std::move(view_free)) {}
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

  print::PrintJob job;
  WebViewPrinterOptions options;
  GObjectRef<WebKitWebView> view;
  std::optional<PrivatePdf> pdf;
  std::string file_printer;
  WebKitPrintOperation* operation = nullptr;  // owned from render() until finished
  bool render_failed = false;
  bool abandoned = false;  // the page ended under the print: late callbacks change nothing
  // Tells the view's queue that the next job may use the view; called once.
  std::function<void()> release_view;

  void view_free() {
    if (auto release = std::exchange(release_view, nullptr)) release();
  }
  // A failure before the pages reached the spooler: the reply gets it and the view is free.
  void fail(print::PrintOutcome outcome) {
    job.reply.send(std::move(outcome));
    view_free();
  }

  ~PrintRun() {
    if (operation != nullptr) unref_when_idle(operation);
    view_free();
  }
};
using RunPtr = std::shared_ptr<PrintRun>;

// GTK callbacks carry a share of the run as their data, freed by GTK with free_box.
gpointer box(const RunPtr& run) { return std::make_unique<RunPtr>(run).release(); }
RunPtr& unbox(gpointer data) { return *static_cast<RunPtr*>(data); }
void free_box(gpointer data) { std::unique_ptr<RunPtr>(static_cast<RunPtr*>(data)); }
void free_box_closure(gpointer data, GClosure*) { free_box(data); }

GtkPageSetup* page_setup_for(GtkPaperSize* paper) {
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);
  return setup;
}

void submit_to_spooler(const RunPtr& run) {
  // Only plain values cross to the blocking pool; the run and its GObjects stay on this thread.
  SpoolJob spool_job{run->job.printer, run->pdf->file().string(), run->job.page_width_mm, run->job.page_height_mm,
                     std::string(kJobTitle)};
  auto pdf = std::make_shared<PrivatePdf>(std::move(*run->pdf));
  run->pdf.reset();
  run->options.run_blocking([spooler = run->options.spooler, spool_job = std::move(spool_job), pdf = std::move(pdf),
                             reply = run->job.reply]() mutable {
    // "finished" alone does not prove the pages are in the file (see rendered_pdf.hpp).
    if (!print::holds_whole_pdf(spool_job.pdf_path)) {
      reply.send(failure(kNotRendered));
      return;
    }
    auto verdict = spooler->submit(spool_job);
    pdf.reset();
    if (verdict) {
      reply.send({});
    } else if (verdict.error().kind == SpoolError::Kind::unavailable) {
      reply.send(std::unexpected("PrinterUnavailable"));
    } else {
      reply.send(failure(verdict.error().reason));
    }
  });
}

void on_render_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  RunPtr& run = unbox(data);
  run->render_failed = true;
  run->job.reply.send(failure(error && error->message ? std::string_view(error->message) : kNotRendered));
}

// WebKit always ends with "finished", after "failed" too. The pages are in the file by now, so the
// view is free for the next job while the spooler takes this one.
void on_render_finished(WebKitPrintOperation*, gpointer data) {
  RunPtr run = unbox(data);
  if (run->operation != nullptr) unref_when_idle(std::exchange(run->operation, nullptr));
  run->view_free();
  if (run->render_failed || run->abandoned) {
    run->pdf.reset();
    return;
  }
  submit_to_spooler(run);
}

void render(const RunPtr& run) {
  const auto& job = run->job;
  GObjectRef<GtkPrintSettings> settings = GObjectRef<GtkPrintSettings>::adopt(gtk_print_settings_new());
  GtkPaperSize* paper =
      gtk_paper_size_new_custom("tallyquill", "Tallyquill", job.page_width_mm, job.page_height_mm, GTK_UNIT_MM);
  gtk_print_settings_set_printer(settings.get(), run->file_printer.c_str());
  GCharPtr uri(g_filename_to_uri(run->pdf->file().c_str(), nullptr, nullptr));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set_paper_size(settings.get(), paper);
  gtk_print_settings_set_orientation(settings.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set_scale(settings.get(), 100);
  gtk_print_settings_set_n_copies(settings.get(), 1);
  gtk_print_settings_set_number_up(settings.get(), 1);
  gtk_print_settings_set_duplex(settings.get(), GTK_PRINT_DUPLEX_SIMPLEX);
  GObjectRef<GtkPageSetup> setup = GObjectRef<GtkPageSetup>::adopt(page_setup_for(paper));
  gtk_paper_size_free(paper);

  // Drawn lines and boxes of a cheque are often backgrounds and borders: print them.
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(run->view.get()), TRUE);

  run->operation = webkit_print_operation_new(run->view.get());
  webkit_print_operation_set_print_settings(run->operation, settings.get());
  webkit_print_operation_set_page_setup(run->operation, setup.get());
  g_signal_connect_data(run->operation, "failed", G_CALLBACK(on_render_failed), box(run), free_box_closure,
                        GConnectFlags{});
  g_signal_connect_data(run->operation, "finished", G_CALLBACK(on_render_finished), box(run), free_box_closure,
                        GConnectFlags{});
  webkit_print_operation_print(run->operation);
}

// GTK's file printer has a translated name: recognise it by its backend.
gboolean on_printer_listed(GtkPrinter* printer, gpointer data) {
  RunPtr& run = unbox(data);
  GtkPrintBackend* backend = gtk_printer_get_backend(printer);
  if (backend == nullptr || std::string_view(G_OBJECT_TYPE_NAME(backend)) != "GtkPrintBackendFile") return FALSE;
  run->file_printer = gtk_printer_get_name(printer);
  return TRUE;
}

void on_printers_listed(gpointer data) {
  RunPtr run = unbox(data);
  free_box(data);
  if (run->abandoned) return;
  if (run->file_printer.empty()) {
    run->fail(failure("GTK's PDF file printer is not available"));
    return;
  }
  render(run);
}

void start(const RunPtr& run, WebKitWebView* view) {
  run->view = GObjectRef<WebKitWebView>::ref(view);
  auto pdf = PrivatePdf::create();
  if (!pdf) {
    run->fail(failure(pdf.error()));
    return;
  }
  run->pdf.emplace(std::move(*pdf));
  gtk_enumerate_printers(on_printer_listed, box(run), on_printers_listed, FALSE);
}

constexpr std::string_view kPageEnded = "the page ended while printing";
constexpr std::string_view kWindowGone = "the main window is gone";

// The print jobs of one web view, run one at a time: two WebKit print operations at once crash the
// web process. Kept on the view itself (as object data), so it lives exactly as long as the view.
// Main thread only.
class PrintQueue {
 public:
  explicit PrintQueue(WebKitWebView* view) : view_(view) {
    terminated_ = SignalConnection(view, g_signal_connect(view, "web-process-terminated",
                                                          G_CALLBACK(on_web_process_terminated), this));
    destroyed_ = SignalConnection(view, g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), this));
  }
  PrintQueue(const PrintQueue&) = delete;
  PrintQueue& operator=(const PrintQueue&) = delete;

  static PrintQueue& of(WebKitWebView* view) {
    static constexpr const char* kKey = "tallyquill-print-queue";
    auto* queue = static_cast<PrintQueue*>(g_object_get_data(G_OBJECT(view), kKey));
    if (queue == nullptr) {
      queue = std::make_unique<PrintQueue>(view).release();
      g_object_set_data_full(G_OBJECT(view), kKey, queue, [](gpointer data) {
        std::unique_ptr<PrintQueue>(static_cast<PrintQueue*>(data));
      });
    }
    return *queue;
  }

  void add(print::PrintJob job, WebViewPrinterOptions options) {
    if (gone_) {
      job.reply.send(failure(kWindowGone));
      return;
    }
    waiting_.push_back({std::move(job), std::move(options)});
    if (!current_) start_next();
  }

 private:
  struct Waiting {
    print::PrintJob job;
    WebViewPrinterOptions options;
  };

  void start_next() {
    while (!current_ && !waiting_.empty()) {
      auto next = std::move(waiting_.front());
      waiting_.pop_front();
      const std::uint64_t ticket = ++tickets_;
      running_ticket_ = ticket;
      // The run says when the view is free (or that it failed at once); a late word from a run
      // that was abandoned is ignored.
      current_ = std::make_shared<PrintRun>(std::move(next.job), std::move(next.options), [this, ticket] {
        if (ticket != running_ticket_) return;
        current_.reset();
        running_ticket_ = 0;
        schedule_next();
      });
      auto run = current_;
      start(run, view_);
    }
  }

  // The next job starts from the main loop, never from inside a callback of the operation that
  // just ended. The reference on the view keeps this queue alive until then.
  void schedule_next() {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer view) {
          PrintQueue::of(WEBKIT_WEB_VIEW(view)).start_next();
          return G_SOURCE_REMOVE;
        },
        g_object_ref(view_), g_object_unref);
  }

  // Every job still waiting was made for the page that is gone: printing it on the page that comes
  // next would put the wrong content on a cheque.
  void fail_all(std::string_view reason) {
    running_ticket_ = 0;
    if (auto run = std::exchange(current_, nullptr)) {
      run->abandoned = true;
      run->job.reply.send(failure(reason));
      run->release_view = nullptr;
    }
    while (!waiting_.empty()) {
      waiting_.front().job.reply.send(failure(reason));
      waiting_.pop_front();
    }
  }

  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<PrintQueue*>(data)->fail_all(kPageEnded);
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto& queue = *static_cast<PrintQueue*>(data);
    queue.gone_ = true;
    queue.fail_all(kWindowGone);
  }

  WebKitWebView* view_;  // owns this queue
  std::deque<Waiting> waiting_;
  RunPtr current_;
  std::uint64_t tickets_ = 0;
  std::uint64_t running_ticket_ = 0;
  bool gone_ = false;
  SignalConnection terminated_;
  SignalConnection destroyed_;
};

class WebKitPrinter final : public WebViewPrinter {
 public:
  WebKitPrinter(std::function<WebKitWebView*()> view, WebViewPrinterOptions options)
      : view_(std::move(view)), options_(std::move(options)) {}

  void print(print::PrintJob job) override {
    WebKitWebView* view = view_();
    if (view == nullptr) {
      job.reply.send(failure(kWindowGone));
      return;
    }
    PrintQueue::of(view).add(std::move(job), options_);
  }

 private:
  std::function<WebKitWebView*()> view_;
  WebViewPrinterOptions options_;
};

}  // namespace

std::unique_ptr<WebViewPrinter> make_webkit_printer(std::function<WebKitWebView*()> view,
                                                    WebViewPrinterOptions options) {
  return std::make_unique<WebKitPrinter>(std::move(view), std::move(options));
}

std::unique_ptr<WebViewPrinter> make_web_view_printer(WebViewPrinterOptions options) {
  return make_webkit_printer([] { return framework::main_web_view(); }, std::move(options));
}

}  // namespace tq::platform
