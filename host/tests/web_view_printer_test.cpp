/*
 * These tests drive the WebKit printer from a real web view to a fake spooler and check both the
 * PDF that arrives and the answer that comes back. The fixture loads one three-page document into
 * an offscreen window that its tests share. A test submits jobs with a reply slot, then turns the
 * GTK main loop until the callbacks have run, since loading and answers are awaited there. The
 * test that kills the web process must reload the shared view before it ends. The last test needs
 * no display and checks on plain files what counts as a whole PDF.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/print_spooler_fake.hpp"
#include "platform/web_view_printer_webkit.hpp"
#include "print/rendered_pdf.hpp"

namespace tq::platform {
namespace {

namespace fs = std::filesystem;

// Three A4 pages drawn with a border and a background, as the print page lays them out.
constexpr const char* kPages = R"(<!doctype html><html><body style="margin:0">
<div class="tq-print-page" style="width:210mm;height:296mm;border:1mm solid #000;box-sizing:border-box;break-after:page">1</div>
<div class="tq-print-page" style="width:210mm;height:296mm;background:#ddd;break-after:page">2</div>
<div class="tq-print-page" style="width:210mm;height:296mm">3</div>
</body></html>)";

// Runs the default main loop until `done` or a generous limit (a hung print must not hang the suite).
void run_until(const std::function<bool()>& done) {
  bool expired = false;
  const guint timer = g_timeout_add_seconds(
      60,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  // A timer that fired has already removed itself through G_SOURCE_REMOVE. One that has not must
  // go here, because it holds the address of the local `expired`.
  if (!expired) g_source_remove(timer);
  // A fatal assertion returns only from this helper, so the caller goes on after a timeout and
  // must still check its own result.
  ASSERT_FALSE(expired) << "the print did not answer";
}

// Hands the bytes to the pdfinfo tool through a temporary file and returns what it prints, or an
// empty string if no file could be made.
std::string pdfinfo(const std::string& bytes) {
  // mkstemp overwrites the X characters in place, so this has to be a writable array.
  char path[] = "/tmp/tq-printed-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  ::close(fd);
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before
  // pdfinfo opens the file.
  std::ofstream(path, std::ios::binary) << bytes;
  std::string out;
  // Error output is merged in, so a failed run explains itself in the text that the expectations
  // print.
  if (FILE* pipe = popen(("pdfinfo " + std::string(path) + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  fs::remove(path);
  return out;
}

class WebViewPrinterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Returning here leaves `view_` null, which SetUp turns into a skip for each test of the
    // fixture.
    if (std::getenv("DISPLAY") == nullptr || !gtk_init_check(nullptr, nullptr)) return;
    window_ = gtk_offscreen_window_new();
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    // The handler has to be a plain function pointer and cannot capture, hence a static flag.
    static bool loaded = false;
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                       if (event == WEBKIT_LOAD_FINISHED) loaded = true;
                     }),
                     nullptr);
    webkit_web_view_load_html(view_, kPages, "about:blank");
    run_until([] { return loaded; });
  }
  static void TearDownTestSuite() {
    // Destroying the window also destroys the view, which is its child.
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }
  void SetUp() override {
    if (view_ == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  }

  // Prints through the WebKit printer onto `spooler`; answers what the reply slot received.
  static std::optional<print::PrintOutcome> print(std::shared_ptr<FakePrintSpooler> spooler, WebKitWebView* view,
                                                  std::optional<std::string> printer = "Q") {
    // A null `view` is passed on through the getter, which is how a test plays the missing window.
    // `run_blocking` runs its task at once on the calling thread, so no worker thread is involved.
    auto printer_impl = make_webkit_printer([view] { return view; },
                                            {.spooler = spooler, .run_blocking = [](framework::Task task) { task(); }});
    auto slot = print::make_reply_slot();
    bool answered = false;
    std::optional<print::PrintOutcome> outcome;
    // The callback writes to locals by reference, so the function waits for the answer before it
    // returns them.
    std::move(slot.receiver).on_answer([&](std::optional<print::PrintOutcome> o) {
      outcome = std::move(o);
      answered = true;
    });
    printer_impl->print(print::PrintJob{std::move(printer), 210, 297, 3, std::move(slot.sender)});
    run_until([&] { return answered; });
    return outcome;
  }

  static inline GtkWidget* window_ = nullptr;
  static inline WebKitWebView* view_ = nullptr;
};

TEST_F(WebViewPrinterTest, RendersEveryPageAtItsSizeIntoOnePdfAndRemovesIt) {
  auto spooler = std::make_shared<FakePrintSpooler>();
  auto outcome = print(spooler, view_);
  // The outer optional says that an answer came, the inner value that it was a success; a refusal
  // has the first without the second.
  ASSERT_TRUE(outcome && *outcome);

  const auto jobs = spooler->submitted();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].printer, "Q");
  EXPECT_EQ(jobs[0].page_width_mm, 210);
  EXPECT_EQ(jobs[0].page_height_mm, 297);
  EXPECT_EQ(spooler->modes().at(0), fs::perms::owner_read | fs::perms::owner_write) << "the pages must stay private";
  EXPECT_FALSE(fs::exists(jobs[0].pdf_path)) << "the private PDF outlived the print";
  EXPECT_FALSE(fs::exists(fs::path(jobs[0].pdf_path).parent_path()));

  // The file is gone by now, so the content is checked on the bytes the fake spooler kept.
  const std::string document = spooler->documents().at(0);
  ASSERT_TRUE(document.starts_with("%PDF-"));
  if (!fs::exists("/usr/bin/pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is missing";
  const std::string info = pdfinfo(document);
  // The newline after the 3 keeps a count such as 30 from matching.
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  // A4 in points: 210 / 25.4 * 72 is about 595 and 297 / 25.4 * 72 about 842.
  EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
}

TEST_F(WebViewPrinterTest, AnswersFromTheSpoolersVerdict) {
  auto spooler = std::make_shared<FakePrintSpooler>();
  spooler->verdict = std::unexpected(SpoolError{SpoolError::Kind::unavailable, {}});
  auto refused = print(spooler, view_, std::nullopt);
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(refused->error(), "PrinterUnavailable");
  // A job without a printer name must reach the spooler still without one, not with a default
  // filled in.
  EXPECT_EQ(spooler->submitted().at(0).printer, std::nullopt);

  spooler->verdict =
      std::unexpected(SpoolError{SpoolError::Kind::failed, "client-error-document-format-not-supported"});
  auto failed = print(spooler, view_);
  ASSERT_TRUE(failed && !*failed);
  EXPECT_EQ(failed->error(), "PrintFailed: client-error-document-format-not-supported");
}

// Two WebKit print operations at once end the web process: jobs that arrive together wait their turn.
TEST_F(WebViewPrinterTest, JobsThatArriveTogetherPrintOneAfterAnother) {
  auto spooler = std::make_shared<FakePrintSpooler>();
  // All the jobs go to one printer object, unlike the `print` helper, which makes a new one for
  // each call.
  auto printer = make_webkit_printer([] { return view_; },
                                     {.spooler = spooler, .run_blocking = [](framework::Task task) { task(); }});
  constexpr std::size_t kJobs = 6;
  std::vector<std::optional<print::PrintOutcome>> outcomes(kJobs);
  std::size_t answered = 0;
  for (std::size_t i = 0; i < kJobs; ++i) {
    auto slot = print::make_reply_slot();
    // `i` is captured by value because the loop has moved on by the time an answer arrives.
    std::move(slot.receiver).on_answer([&, i](std::optional<print::PrintOutcome> o) {
      outcomes[i] = std::move(o);
      ++answered;
    });
    printer->print(print::PrintJob{"Q", 210, 297, 3, std::move(slot.sender)});
  }
  run_until([&] { return answered == kJobs; });
  for (const auto& outcome : outcomes) EXPECT_TRUE(outcome && *outcome);
  ASSERT_EQ(spooler->documents().size(), kJobs);
  for (const auto& document : spooler->documents()) EXPECT_TRUE(document.starts_with("%PDF-"));
}

// The web processes this test program started (the view's page runs in one of them).
std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only directories in /proc with purely numeric names are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; it is then passed over.
    if (!std::getline(stat, line)) continue;
    // The command name stands in parentheses and may contain some itself, so its end is the last
    // one in the line.
    const auto close = line.rfind(')');
    const auto open = line.find('(');
    if (open == std::string::npos || close == std::string::npos) continue;
    // Skips the parenthesis and the space: from "12 (name) S 7 ..." the stream reads state S and
    // parent 7.
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    // Linux cuts the command name to 15 characters, so the final "s" of WebKitWebProcess is
    // missing.
    if (parent == ::getpid() && line.substr(open + 1, close - open - 1).starts_with("WebKitWebProces"))
      found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// The page that showed the pages is gone: no waiting job may print what a later page shows, and the
// job under way may not pass for printed, whether WebKit ends its operation before it says the web
// process ended or after.
TEST_F(WebViewPrinterTest, JobsWaitingWhenTheWebProcessEndsFail) {
  auto spooler = std::make_shared<FakePrintSpooler>();
  auto printer = make_webkit_printer([] { return view_; },
                                     {.spooler = spooler, .run_blocking = [](framework::Task task) { task(); }});
  const auto killed = web_processes();
  ASSERT_FALSE(killed.empty());
  // The main loop is not turned between the kill and the submissions below, so the jobs are handed
  // over before this test waits for any event.
  for (pid_t pid : killed) ::kill(pid, SIGKILL);
  std::vector<std::optional<print::PrintOutcome>> outcomes(3);
  std::size_t answered = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    auto slot = print::make_reply_slot();
    std::move(slot.receiver).on_answer([&, i](std::optional<print::PrintOutcome> o) {
      outcomes[i] = std::move(o);
      ++answered;
    });
    printer->print(print::PrintJob{"Q", 210, 297, 3, std::move(slot.sender)});
  }
  run_until([&] { return answered == outcomes.size(); });
  for (const auto& outcome : outcomes)
    EXPECT_TRUE(outcome && !*outcome) << (outcome ? (*outcome ? "printed" : outcome->error()) : "no outcome");
  EXPECT_TRUE(spooler->submitted().empty());

  // The suite's view shows its pages again for the tests that follow.
  static bool reloaded = false;
  // The static is initialised only once per program, so a repeated run of the test would otherwise
  // find it already true.
  reloaded = false;
  const gulong handler =
      g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_FINISHED) reloaded = true;
                       }),
                       nullptr);
  webkit_web_view_load_html(view_, kPages, "about:blank");
  run_until([] { return reloaded; });
  // The view outlives this test, so the handler is taken off again.
  g_signal_handler_disconnect(view_, handler);
}

TEST_F(WebViewPrinterTest, NoWindowNoPrint) {
  auto spooler = std::make_shared<FakePrintSpooler>();
  auto outcome = print(spooler, nullptr);
  ASSERT_TRUE(outcome && !*outcome);
  EXPECT_EQ(outcome->error(), "PrintFailed: the main window is gone");
  EXPECT_TRUE(spooler->submitted().empty());
}

// What reaches the spooler: a file WebKit left empty or cut off (its web process ended under the
// print) is not a printed cheque.
TEST(RenderedPdf, OnlyAWholePdfCountsAsPrintedPages) {
  // The cut-off case drops the last 7 characters, the line break before the end marker through the
  // one after it, leaving the text ending in "startxref" and 9. The two padded cases fix the
  // tolerance: 200 bytes after the marker are accepted, 4096 are not.
  const std::string whole = "%PDF-1.5\n1 0 obj\n<< >>\nendobj\nstartxref\n9\n%%EOF\n";
  struct Case {
    const char* label;
    std::optional<std::string> bytes;  // none: no file at all
    bool whole;
  };
  const Case cases[] = {
      {"no file", std::nullopt, false},
      {"the empty file made before rendering", std::string(), false},
      {"a header and nothing else", std::string("%PDF-"), false},
      {"cut off before its end", whole.substr(0, whole.size() - 7), false},
      {"whole", whole, true},
      {"whole, padded after the marker", whole + std::string(200, ' '), true},
      {"the marker without the header", "%!PS\n%%EOF\n", false},
      {"the marker far from the end", whole + std::string(4096, 'x'), false},
  };
  // The process id keeps test programs running at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("tq-rendered-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (const auto& c : cases) {
    const fs::path file = folder / "pages.pdf";
    // Clears the previous case's file, so a case without bytes really finds none. An empty string,
    // by contrast, still creates an empty file below.
    fs::remove(file);
    if (c.bytes) std::ofstream(file, std::ios::binary) << *c.bytes;
    EXPECT_EQ(print::holds_whole_pdf(file), c.whole) << c.label;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tq::platform
