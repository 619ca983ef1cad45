// The print_native command and the open print jobs behind it: which documents reach the spooler, as
// which job, and how a part ends (its last document, a failure, an early close, the page gone).

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <future>
#include <optional>
#include <vector>

#include "platform/print_spooler_fake.hpp"
#include "print/commands.hpp"
#include "print/print_request.hpp"

namespace tq::print {
namespace {

using framework::CommandCall;
using framework::Reply;
using framework::Responder;
using platform::FakePrintSpooler;
using platform::SpoolError;

// The blocking pool, run by hand: what is queued on it, and when it runs, is the test's to see.
class ManualPool {
 public:
  std::function<void(framework::Task)> runner() {
    return [this](framework::Task task) { tasks_.push_back(std::move(task)); };
  }
  [[nodiscard]] std::size_t waiting() const { return tasks_.size(); }
  void run_all() {
    while (!tasks_.empty()) {
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      task();
    }
  }

 private:
  std::deque<framework::Task> tasks_;
};

// As the page's encodeURIComponent writes it.
std::string uri_component(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 0xF]};
    }
  }
  return out;
}

std::string pdf(int n) { return "%PDF-1.7\n% document " + std::to_string(n) + "\n%%EOF\n"; }

struct Doc {
  std::string job = "part-1";
  bool last = false;
  std::string body = pdf(1);
  std::uint32_t pages = 1;
  std::string printer = "\"Q\"";  // JSON
  double height = 297;
};

CommandCall call_for(const Doc& doc) {
  const std::string request = R"({"pageWidthMm":210,"pageHeightMm":)" + format_decimal(doc.height) +
                              R"(,"printer":)" + doc.printer + R"(,"pages":)" + std::to_string(doc.pages) +
                              R"(,"job":")" + doc.job + R"(","last":)" + (doc.last ? "true" : "false") + "}";
  CommandCall call;
  call.name = "print_native";
  call.window_label = "main";
  call.headers.push_back({"x-tallyquill-print", uri_component(request)});
  call.body = doc.body;
  return call;
}

Doc close_of(std::string job) { return Doc{std::move(job), true, "", 0}; }

class PrintNative : public testing::Test {
 protected:
  // The page's answer, filled in when it comes.
  std::shared_ptr<std::optional<Reply>> send(CommandCall call) {
    auto answer = std::make_shared<std::optional<Reply>>();
    print_native(std::move(call), Responder([answer](Reply reply) { *answer = std::move(reply); }), *jobs);
    return answer;
  }
  std::shared_ptr<std::optional<Reply>> send(const Doc& doc) { return send(call_for(doc)); }
  // Sends and lets the pool run: the answer the page gets.
  Reply sent(const Doc& doc) {
    auto answer = send(doc);
    pool.run_all();
    EXPECT_TRUE(*answer) << "no answer";
    return answer->value_or(Reply{false, "no answer"});
  }

  std::shared_ptr<FakePrintSpooler> spooler = std::make_shared<FakePrintSpooler>();
  ManualPool pool;
  std::shared_ptr<OpenPrintJobs> jobs =
      std::make_shared<OpenPrintJobs>(OpenPrintJobs::Options{.spooler = spooler, .run_blocking = pool.runner()});
};

void expect_answer(const Reply& reply, bool ok, const std::string& value) {
  EXPECT_EQ(reply.ok, ok) << reply.value;
  EXPECT_EQ(reply.value, value);
}

// The job ended early with a Close-Job: what it had accepted prints, nothing more.
void expect_closed_with(const FakePrintSpooler::Job& job, const std::vector<std::string>& documents,
                        const std::string& what = {}) {
  EXPECT_EQ(job.documents, documents) << what;
  EXPECT_TRUE(job.closed) << what;
  EXPECT_FALSE(job.cancelled || job.ended_by_last) << what;
}

TEST_F(PrintNative, APartsDocumentsAreOneJobSentInOrder) {
  // The first two arrive together: the second waits for the first, on the same task.
  auto first = send(Doc{.body = pdf(1)});
  auto second = send(Doc{.body = pdf(2)});
  EXPECT_EQ(pool.waiting(), 1u) << "one task runs a job's documents one after another";
  EXPECT_FALSE(*first) << "answered before the spooler took it";
  pool.run_all();
  expect_answer(first->value(), true, "printed");
  expect_answer(second->value(), true, "printed");
  expect_answer(sent(Doc{.last = true, .body = pdf(3)}), true, "printed");

  auto seen = spooler->jobs();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].documents, (std::vector<std::string>{pdf(1), pdf(2), pdf(3)}));
  EXPECT_TRUE(seen[0].ended_by_last);
  EXPECT_FALSE(seen[0].closed || seen[0].cancelled);
  EXPECT_EQ(seen[0].options.printer, "Q");
  EXPECT_EQ(seen[0].options.page_width_mm, 210);
  EXPECT_EQ(seen[0].options.page_height_mm, 297);
  EXPECT_EQ(seen[0].options.title, "Tallyquill");

  // Finished and forgotten: the same id starts a job of its own.
  expect_answer(sent(Doc{.last = true, .printer = "null"}), true, "printed");
  seen = spooler->jobs();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].options.printer);
  EXPECT_TRUE(jobs->wait_until_idle(std::chrono::milliseconds(0)));
}

TEST_F(PrintNative, AFailingDocumentClosesItsJobWithWhatWasAccepted) {
  spooler->document_verdict = [](std::size_t, std::size_t document) -> std::expected<void, SpoolError> {
    if (document == 2) return std::unexpected(SpoolError{SpoolError::Kind::failed, "Document format not supported."});
    return {};
  };
  expect_answer(sent(Doc{.body = pdf(1)}), true, "printed");
  expect_answer(sent(Doc{.body = pdf(2)}), false, "PrintFailed: Document format not supported.");
  ASSERT_EQ(spooler->jobs().size(), 1u);
  expect_closed_with(spooler->jobs()[0], {pdf(1)});

  // The page's close that follows finds nothing left to do.
  expect_answer(sent(close_of("part-1")), true, "closed");
  EXPECT_EQ(spooler->jobs().size(), 1u);

  // A queue that is missing or refuses: no job at all.
  spooler->open_verdict = std::unexpected(SpoolError{SpoolError::Kind::unavailable, {}});
  expect_answer(sent(Doc{.job = "part-2"}), false, "PrinterUnavailable");
  EXPECT_EQ(spooler->jobs().size(), 1u);
}

TEST_F(PrintNative, TheClosingRequestEndsAPartEarly) {
  expect_answer(sent(Doc{.body = pdf(1)}), true, "printed");
  expect_answer(sent(close_of("part-1")), true, "closed");
  ASSERT_EQ(spooler->jobs().size(), 1u);
  expect_closed_with(spooler->jobs()[0], {pdf(1)});

  // A part nobody opened, or one closed before: nothing to do.
  expect_answer(sent(close_of("never-opened")), true, "closed");
  expect_answer(sent(close_of("part-1")), true, "closed");
  EXPECT_EQ(spooler->jobs().size(), 1u);
}

TEST_F(PrintNative, ALaterDocumentMustKeepThePrinterAndPageSize) {
  const std::pair<Doc, const char*> changes[] = {
      {Doc{.job = "printer", .printer = "\"R\""}, "another printer"},
      {Doc{.job = "default", .printer = "null"}, "the default printer instead of a named one"},
      {Doc{.job = "size", .height = 296.5}, "another page height"},
  };
  for (const auto& [changed, what] : changes) {
    expect_answer(sent(Doc{.job = changed.job}), true, "printed");
    expect_answer(sent(changed), false, "PrintFailed: the print job changed its printer or page size");
    expect_closed_with(spooler->jobs().back(), {pdf(1)}, what);
  }
  EXPECT_EQ(spooler->jobs().size(), 3u);
}

TEST_F(PrintNative, DocumentsRefusedBeforeTheSpoolerEndTheirPart) {
  const std::pair<Doc, std::string> refused[] = {
      {Doc{.body = pdf(2), .pages = 0}, "PrintFailed: not a page (210 \u00D7 297 mm, 0 pages)"},
      {Doc{.last = false, .body = "", .pages = 0}, "PrintFailed: not a page (210 \u00D7 297 mm, 0 pages)"},
      {Doc{.body = ""}, "PrintFailed: the pages could not be rendered"},
      {Doc{.body = "%PDF-1.7\n1 0 obj << >> endobj\n"}, "PrintFailed: the pages could not be rendered"},
      {Doc{.body = "<html>%%EOF"}, "PrintFailed: the pages could not be rendered"},
      {Doc{.body = pdf(2), .height = 9.5}, "PrintFailed: not a page (210 \u00D7 9.5 mm, 1 pages)"},
  };
  int n = 0;
  for (auto [document, text] : refused) {
    document.job = "part-" + std::to_string(++n);
    expect_answer(sent(Doc{.job = document.job}), true, "printed");
    expect_answer(sent(document), false, text);
    expect_closed_with(spooler->jobs().back(), {pdf(1)}, text);

    // As the first document of a part: no job is opened for it.
    document.job = "first-" + std::to_string(n);
    const std::size_t before = spooler->jobs().size();
    expect_answer(sent(document), false, text);
    EXPECT_EQ(spooler->jobs().size(), before) << text;
  }

  // An unreadable request names no job: nothing is touched.
  CommandCall no_header = call_for(Doc{});
  no_header.headers.clear();
  expect_answer(send(std::move(no_header))->value(), false,
                "invalid args `request` for command `print_native`: missing header x-tallyquill-print");
  CommandCall no_window = call_for(Doc{});
  no_window.window_label.clear();
  expect_answer(send(std::move(no_window))->value(), false, "current webview is not a WebviewWindow");
  EXPECT_EQ(pool.waiting(), 0u);
}

TEST_F(PrintNative, ThePageGoneCancelsEveryUnfinishedPart) {
  // "open": between its documents. "sending": the page goes while its first document is on its way,
  // with its second one queued behind it.
  spooler->document_verdict = [this](std::size_t job, std::size_t) -> std::expected<void, SpoolError> {
    if (job == 1) jobs->cancel_all();
    return {};
  };
  expect_answer(sent(Doc{.job = "open"}), true, "printed");
  auto on_its_way = send(Doc{.job = "sending", .body = pdf(1)});
  auto queued = send(Doc{.job = "sending", .last = true, .body = pdf(2)});
  pool.run_all();

  expect_answer(on_its_way->value(), false, "PrintFailed: the page ended while printing");
  expect_answer(queued->value(), false, "PrintFailed: the page ended while printing");
  auto seen = spooler->jobs();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& job : seen) {
    EXPECT_TRUE(job.cancelled);
    EXPECT_FALSE(job.closed || job.ended_by_last);
  }
  EXPECT_EQ(seen[1].documents.size(), 1u) << "the queued document never reached the spooler";

  // The ids are free again: a new page's part of the same name is a job of its own.
  spooler->document_verdict = nullptr;
  expect_answer(sent(Doc{.job = "open", .last = true}), true, "printed");
  EXPECT_EQ(spooler->jobs().size(), 3u);
  EXPECT_FALSE(spooler->jobs().back().cancelled);

  // At the program's end the cancels are waited for.
  expect_answer(sent(Doc{.job = "left-open"}), true, "printed");
  jobs->cancel_all();
  EXPECT_FALSE(jobs->wait_until_idle(std::chrono::milliseconds(0))) << "the cancel is still queued";
  pool.run_all();
  EXPECT_TRUE(jobs->wait_until_idle(std::chrono::milliseconds(0)));
  EXPECT_TRUE(spooler->jobs().back().cancelled);
}

TEST(PrintNativeOnThePool, APartRunsOnTheBlockingPool) {
  auto spooler = std::make_shared<FakePrintSpooler>();
  auto jobs = std::make_shared<OpenPrintJobs>(OpenPrintJobs::Options{.spooler = spooler});
  std::vector<std::future<Reply>> answers;
  for (int n = 1; n <= 3; ++n) {
    auto promise = std::make_shared<std::promise<Reply>>();
    answers.push_back(promise->get_future());
    print_native(call_for(Doc{.last = n == 3, .body = pdf(n)}),
                 Responder([promise](Reply reply) { promise->set_value(std::move(reply)); }), *jobs);
  }
  for (auto& answer : answers) expect_answer(answer.get(), true, "printed");
  ASSERT_EQ(spooler->jobs().size(), 1u);
  EXPECT_EQ(spooler->jobs()[0].documents, (std::vector<std::string>{pdf(1), pdf(2), pdf(3)}));
  EXPECT_TRUE(jobs->wait_until_idle(std::chrono::seconds(10)));
}

}  // namespace
}  // namespace tq::print
