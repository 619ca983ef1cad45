// The print_native command and the open print jobs behind it: which documents reach the spooler, as
// which job, and how a part ends (its last document, a failure, an early close, the page gone).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "platform/print_spooler_fake.hpp"
#include "print/commands.hpp"
#include "print/print_request.hpp"
#include "print/queue_answers.hpp"
#include "support/temp_folder.hpp"
#include "support/test_pdf.hpp"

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

// A whole PDF of `pages` empty pages, told apart by `n`.
std::string pdf(int n, int pages = 1) { return tq::testing::test_pdf(pages, {}, "document " + std::to_string(n)); }

struct Doc {
  std::string job = "part-1";
  bool last = false;
  std::string body = pdf(1);
  std::uint32_t pages = 1;
  std::string printer = "\"Q\"";  // JSON
  double height = 297;
  std::string batch = "null";  // JSON
  int index = -1;              // the document's place in its part; -1: after the last one sent of its job
  bool asks = false;
};

CommandCall call_for(const Doc& doc, int index) {
  const std::string request = R"({"pageWidthMm":210,"pageHeightMm":)" + format_decimal(doc.height) +
                              R"(,"printer":)" + doc.printer + R"(,"pages":)" + std::to_string(doc.pages) +
                              R"(,"job":")" + doc.job + R"(","last":)" + (doc.last ? "true" : "false") +
                              R"(,"batch":)" + doc.batch + R"(,"index":)" + std::to_string(index) +
                              R"(,"asks":)" + (doc.asks ? "true" : "false") + "}";
  CommandCall call;
  call.name = "print_native";
  call.window_label = "main";
  call.headers.push_back({"x-tallyquill-print", uri_component(request)});
  call.body = doc.body;
  return call;
}

CommandCall call_for(const Doc& doc) { return call_for(doc, doc.index < 0 ? 0 : doc.index); }

Doc close_of(std::string job) { return Doc{std::move(job), true, "", 0}; }

class PrintNative : public ::testing::Test {
 protected:
  // The page's answer, filled in when it comes.
  std::shared_ptr<std::optional<Reply>> send(CommandCall call) {
    auto answer = std::make_shared<std::optional<Reply>>();
    print_native(std::move(call), Responder([answer](Reply reply) { *answer = std::move(reply); }), *jobs);
    return answer;
  }
  // Numbered in the order the test sends its documents, unless the document says otherwise.
  std::shared_ptr<std::optional<Reply>> send(const Doc& doc) {
    const int index = doc.index >= 0 ? doc.index : doc.pages == 0 && doc.body.empty() ? 0 : next_index[doc.job]++;
    return send(call_for(doc, index));
  }
  // Sends and lets the pool run: the answer the page gets.
  Reply sent(const Doc& doc) {
    auto answer = send(doc);
    pool.run_all();
    EXPECT_TRUE(*answer) << "no answer";
    return answer->value_or(Reply{false, "no answer"});
  }

  std::map<std::string, int> next_index;
  std::shared_ptr<FakePrintSpooler> spooler = std::make_shared<FakePrintSpooler>();
  ManualPool pool;
  std::shared_ptr<JobJournal> journal = std::make_shared<JobJournal>(std::nullopt);
  std::shared_ptr<OpenPrintJobs> jobs = std::make_shared<OpenPrintJobs>(
      OpenPrintJobs::Options{.spooler = spooler, .run_blocking = pool.runner(), .journal = journal});
};

void expect_answer(const Reply& reply, bool ok, const std::string& value) {
  EXPECT_EQ(reply.ok, ok) << reply.value;
  EXPECT_EQ(reply.value, value);
}

// The job was cancelled before its release: nothing of it prints.
void expect_cancelled_with(const FakePrintSpooler::Job& job, const std::vector<std::string>& documents,
                           const std::string& what = {}) {
  EXPECT_EQ(job.documents, documents) << what;
  EXPECT_TRUE(job.cancelled) << what;
  EXPECT_FALSE(job.released) << what;
}

TEST_F(PrintNative, APartsDocumentsAreOneHeldJobReleasedAfterTheLast) {
  // The journal names the job, its part and the batch it prints, before its first document reaches
  // the spooler.
  std::vector<JournalEntry> journalled;
  spooler->document_verdict = [&](std::size_t, std::size_t document) -> std::expected<void, SpoolError> {
    if (document == 1) journalled = journal->entries().value();
    return {};
  };
  expect_answer(sent(Doc{.body = pdf(1), .batch = "\"batch-7\""}), true, "printed");
  EXPECT_EQ(journalled, (std::vector<JournalEntry>{{.id = 100, .owner = journal->run(), .part = "part-1", .batch = "batch-7"}}));
  EXPECT_FALSE(spooler->jobs()[0].released) << "released before its last document";
  expect_answer(sent(Doc{.body = pdf(2)}), true, "printed");
  expect_answer(sent(Doc{.last = true, .body = pdf(3)}), true, "printed");

  auto seen = spooler->jobs();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].documents, (std::vector<std::string>{pdf(1), pdf(2), pdf(3)}));
  EXPECT_TRUE(seen[0].ended_by_last && seen[0].released);
  EXPECT_FALSE(seen[0].cancelled);
  EXPECT_EQ(seen[0].options.printer, "Q");
  EXPECT_EQ(seen[0].options.page_width_mm, 210);
  EXPECT_EQ(seen[0].options.page_height_mm, 297);
  EXPECT_TRUE(journal->entries()->empty()) << "a released job nobody is asked about stays in the journal";

  // A document after the last opens nothing: the page went on past its part.
  expect_answer(sent(Doc{.body = pdf(4)}), false, "PrintFailed: the print job has already ended");
  EXPECT_EQ(spooler->jobs().size(), 1u);
  EXPECT_TRUE(jobs->wait_until_idle(std::chrono::milliseconds(0)));

  // A part the user is asked about stays in the journal, let go, until the answer.
  expect_answer(sent(Doc{.job = "asked", .last = true, .asks = true}), true, "printed");
  EXPECT_TRUE(spooler->jobs()[1].released);
  EXPECT_EQ(journal->entries().value(),
            (std::vector<JournalEntry>{{.id = 101, .owner = journal->run(), .part = "asked", .released = true, .asks = true}}));
  // Ending it now cannot stop what may already print: the page is told to ask.
  expect_answer(sent(close_of("asked")), true, "released");
  EXPECT_FALSE(spooler->jobs()[1].cancelled);
}

TEST_F(PrintNative, ADocumentSentBesideAnotherOfItsPartCancelsThePart) {
  expect_answer(sent(Doc{.job = "p", .body = pdf(1)}), true, "printed");
  auto second = send(Doc{.job = "p", .body = pdf(2)});
  auto beside = send(Doc{.job = "p", .last = true, .body = pdf(3)});
  pool.run_all();
  const std::string text = "PrintFailed: another document of the print job was still on its way";
  expect_answer(beside->value(), false, text);
  expect_answer(second->value(), false, text);
  ASSERT_EQ(spooler->jobs().size(), 1u);
  expect_cancelled_with(spooler->jobs()[0], {pdf(1)});
  expect_answer(sent(Doc{.job = "p", .last = true, .body = pdf(4)}), false, "PrintFailed: the print job has already ended");
  EXPECT_EQ(spooler->jobs().size(), 1u);
}

// Documents of a part come numbered: whichever of two sent at once arrives first, the part never
// prints with a gap.
TEST_F(PrintNative, DocumentsOutOfTheirOrderNeverPrint) {
  const std::string out_of_order = "PrintFailed: a document of the print job came out of its order";
  // The last one first: nothing is opened, and the first one, coming after, is refused too.
  expect_answer(sent(Doc{.job = "last-first", .last = true, .body = pdf(2), .index = 1}), false, out_of_order);
  expect_answer(sent(Doc{.job = "last-first", .body = pdf(1), .index = 0}), false, "PrintFailed: the print job has already ended");
  EXPECT_TRUE(spooler->jobs().empty());

  // A skipped document cancels the part.
  expect_answer(sent(Doc{.job = "gap", .body = pdf(1), .index = 0}), true, "printed");
  expect_answer(sent(Doc{.job = "gap", .last = true, .body = pdf(3), .index = 2}), false, out_of_order);
  expect_cancelled_with(spooler->jobs().back(), {pdf(1)});

  // Another document after the last one, before the last one was let go: neither prints.
  const std::size_t before = spooler->jobs().size();
  auto last = send(Doc{.job = "after", .last = true, .body = pdf(1), .index = 0});
  auto after = send(Doc{.job = "after", .body = pdf(2), .index = 1});
  pool.run_all();
  expect_answer(after->value(), false, out_of_order);
  expect_answer(last->value(), false, out_of_order);
  EXPECT_EQ(spooler->jobs().size(), before) << "a job was made for a part already refused";
  for (const auto& job : spooler->jobs()) EXPECT_FALSE(job.released);
}

TEST_F(PrintNative, AFailingOrUnansweredStepCancelsItsJob) {
  spooler->document_verdict = [](std::size_t job, std::size_t document) -> std::expected<void, SpoolError> {
    if (job == 0 && document == 2) return std::unexpected(SpoolError{SpoolError::Kind::failed, "Document format not supported."});
    if (job == 1 && document == 2)
      return std::unexpected(SpoolError{SpoolError::Kind::silent, "the printer server did not answer"});
    return {};
  };
  expect_answer(sent(Doc{.body = pdf(1)}), true, "printed");
  expect_answer(sent(Doc{.body = pdf(2)}), false, "PrintFailed: Document format not supported.");
  expect_cancelled_with(spooler->jobs()[0], {pdf(1)});
  // The page's close that follows finds nothing left to do.
  expect_answer(sent(close_of("part-1")), true, "closed");

  expect_answer(sent(Doc{.job = "silent", .body = pdf(1), .asks = true}), true, "printed");
  expect_answer(sent(Doc{.job = "silent", .last = true, .body = pdf(2), .asks = true}), false,
                "PrintFailed: the printer server did not answer");
  expect_cancelled_with(spooler->jobs()[1], {pdf(1)});

  // A queue that is missing or refuses: no job at all.
  spooler->open_verdict = std::unexpected(SpoolError{SpoolError::Kind::unavailable, {}});
  expect_answer(sent(Doc{.job = "part-2"}), false, "PrinterUnavailable");
  EXPECT_EQ(spooler->jobs().size(), 2u);
}

// Only the server's own answer confirms a release. Any other reply (a refusal, a job not found, an
// answer cut off with the connection, a time-out) is read from where the job stands afterwards: a
// part the server let go is never reported as "nothing printed", and one still held never prints.
TEST_F(PrintNative, AReleaseWithoutTheServersOwnAnswerIsReadFromTheJobsState) {
  using platform::SpoolJobState;
  using State = std::optional<SpoolJobState>;  // none: the server does not answer that either
  const SpoolError replies[] = {
      {SpoolError::Kind::failed, "Job #7 is not held."},
      {SpoolError::Kind::unavailable, {}},
      {SpoolError::Kind::silent, "the printer server did not answer"},
  };
  // What the page hears, whether the job is cancelled, and whether the journal keeps it for the question.
  struct Outcome {
    std::string answer;  // "printed", the reply's own failure ("") or the may-print text
    bool cancelled;
    bool kept;
  };
  const struct {
    State state;
    Outcome asked;     // a part the user is asked about
    Outcome unasked;   // the alignment test page
  } cases[] = {
      {SpoolJobState::held, {"", true, false}, {"", true, false}},
      {SpoolJobState::waiting, {"printed", false, true}, {"printed", false, false}},
      {SpoolJobState::paused, {"printed", false, true}, {"printed", false, false}},
      {SpoolJobState::printing, {"printed", false, true}, {"printed", false, false}},
      {SpoolJobState::printed, {"printed", false, true}, {"printed", false, false}},
      {SpoolJobState::dropped, {kReleaseUnconfirmed, false, true}, {"", false, false}},
      {SpoolJobState::unknown, {kReleaseUnconfirmed, false, true}, {"", false, false}},
      {std::nullopt, {kReleaseUnconfirmed, false, true}, {"", true, false}},
  };
  int n = 0;
  for (const auto& reply : replies) {
    spooler->release_verdict = std::unexpected(reply);
    const std::string failure = reply.kind == SpoolError::Kind::unavailable ? "PrinterUnavailable" : "PrintFailed: " + reply.reason;
    for (const auto& row : cases) {
      for (const bool asks : {true, false}) {
        const Outcome& want = asks ? row.asked : row.unasked;
        const int id = 100 + static_cast<int>(spooler->jobs().size());
        spooler->states.erase(id);
        if (row.state)
          spooler->states[id] = *row.state;
        else
          spooler->states[id] = std::unexpected(SpoolError{SpoolError::Kind::silent, "the printer server did not answer"});
        const std::string part = "p" + std::to_string(++n);
        const std::string what = part + " " + reply.reason + (asks ? " asked" : " unasked");
        const Reply answer = sent(Doc{.job = part, .last = true, .asks = asks});
        const std::string text = want.answer.empty() ? failure : want.answer;
        EXPECT_EQ(answer.ok, text == "printed") << what;
        EXPECT_EQ(answer.value, text) << what;
        EXPECT_EQ(spooler->jobs().back().cancelled, want.cancelled) << what;
        const auto entries = journal->entries().value();
        EXPECT_EQ(std::ranges::any_of(entries, [&](const JournalEntry& e) { return e.id == id; }), want.kept) << what;
        // The page's close that follows agrees with what it was told.
        expect_answer(sent(close_of(part)), true, text == failure ? "closed" : "released");
      }
    }
  }
  // A confirmed release needs no question to the server.
  spooler->release_verdict = {};
  spooler->states[100 + static_cast<int>(spooler->jobs().size())] = SpoolJobState::held;
  expect_answer(sent(Doc{.job = "confirmed", .last = true}), true, "printed");
}

TEST_F(PrintNative, TheClosingRequestCancelsAPartEvenWithADocumentOnItsWay) {
  expect_answer(sent(Doc{.body = pdf(1)}), true, "printed");
  expect_answer(sent(close_of("part-1")), true, "closed");
  ASSERT_EQ(spooler->jobs().size(), 1u);
  expect_cancelled_with(spooler->jobs()[0], {pdf(1)});
  expect_answer(sent(Doc{.last = true, .body = pdf(2)}), false, "PrintFailed: the print job has already ended");

  // The user cancels while a document waits for the spooler: the close does not queue behind it.
  std::shared_ptr<std::optional<Reply>> closed;
  spooler->document_verdict = [&](std::size_t job, std::size_t document) -> std::expected<void, SpoolError> {
    if (job == 1 && document == 2) closed = send(close_of("slow"));
    return {};
  };
  expect_answer(sent(Doc{.job = "slow", .body = pdf(1)}), true, "printed");
  expect_answer(sent(Doc{.job = "slow", .last = true, .body = pdf(2)}), false, "PrintFailed: the print was cancelled");
  ASSERT_TRUE(closed && *closed);
  expect_answer(closed->value(), true, "closed");
  EXPECT_TRUE(spooler->jobs()[1].cancelled);
  EXPECT_FALSE(spooler->jobs()[1].released);

  expect_answer(sent(close_of("never-opened")), true, "closed");
  EXPECT_EQ(spooler->jobs().size(), 2u);
}

// A silent server does not hold up the user's cancel: the part is held, so "closed" is true at once;
// the cancel is owed, kept in the journal, and asked for again before the next job is made.
TEST_F(PrintNative, ACancelTheServerDoesNotConfirmIsAnsweredAtOnceAndAskedAgain) {
  const SpoolError silent{SpoolError::Kind::silent, "the printer server did not answer"};
  spooler->set_job_cancel_verdict(std::unexpected(silent));
  expect_answer(sent(Doc{.job = "held", .body = pdf(1)}), true, "printed");
  auto closed = send(close_of("held"));
  ASSERT_TRUE(*closed) << "the close waited for the spooler";
  expect_answer(closed->value(), true, "closed");
  pool.run_all();
  EXPECT_FALSE(spooler->jobs()[0].cancelled);
  EXPECT_EQ(journal->entries().value(),
            (std::vector<JournalEntry>{{.id = 100, .owner = journal->run(), .part = "held", .cancel = true}}));

  spooler->set_job_cancel_verdict({});
  expect_answer(sent(Doc{.job = "next", .last = true}), true, "printed");
  EXPECT_EQ(spooler->cancelled_by_id, std::vector<int>{100});
  EXPECT_TRUE(spooler->jobs()[0].cancelled);
  EXPECT_FALSE(spooler->jobs()[0].released);
  EXPECT_TRUE(journal->entries()->empty());
}

// An owed cancel is asked for again while the program runs, not only before the next print: the
// server answering again is enough for it to land. A part the user is asked about stays for its
// answer, which then finds it can print no more.
TEST_F(PrintNative, OwedCancelsAreAskedForAgainUntilTheServerConfirmsThem) {
  // The rounds come from a thread of their own: the pool runs each task as it is handed over.
  jobs = std::make_shared<OpenPrintJobs>(
      OpenPrintJobs::Options{.spooler = spooler, .run_blocking = [](framework::Task task) { task(); }, .journal = journal});
  const SpoolError silent{SpoolError::Kind::silent, "the printer server did not answer"};
  spooler->set_job_cancel_verdict(std::unexpected(silent));
  spooler->set_cancel_verdict(std::unexpected(silent));
  expect_answer(sent(Doc{.job = "held", .body = pdf(1)}), true, "printed");
  expect_answer(sent(close_of("held")), true, "closed");
  ASSERT_TRUE(journal->add({.id = 7, .part = "asked", .released = true, .asks = true, .answer = JobAnswer::not_all, .cancel = true}));
  spooler->states[7] = platform::SpoolJobState::paused;
  // Another part answered "not all", its cancel owed, then answered again: all came out right.
  ASSERT_TRUE(journal->add({.id = 8, .part = "whole", .released = true, .asks = true}));
  spooler->states[8] = platform::SpoolJobState::paused;
  ASSERT_FALSE(answer_parts(*spooler, *journal, {.part = "whole"}, PartAnswer::not_all));

  std::promise<void> settled;  // the start's own settling, which the first round waits for
  jobs->keep_retrying(std::chrono::milliseconds(10), [ready = settled.get_future().share()] { ready.wait(); });
  auto owed = [&] {
    std::vector<int> ids;
    const auto entries = journal->entries().value();
    for (const auto& entry : entries)
      if (entry.cancel) ids.push_back(entry.id);
    return ids;
  };
  EXPECT_EQ(owed(), (std::vector<int>{100, 7, 8}));
  settled.set_value();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few rounds, all unanswered
  EXPECT_EQ(owed(), (std::vector<int>{100, 7, 8}));
  ASSERT_TRUE(answer_parts(*spooler, *journal, {.part = "whole"}, PartAnswer::all));

  spooler->set_cancel_verdict({});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!owed().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(owed().empty());
  const auto left = journal->entries().value();
  ASSERT_EQ(left.size(), 2u) << "the held part's entry should have gone";
  EXPECT_EQ(left[0].id, 7);
  EXPECT_EQ(left[1].id, 8);
  EXPECT_TRUE(spooler->jobs()[0].cancelled);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few more rounds
  EXPECT_EQ(spooler->job_state(8), platform::SpoolJobState::paused) << "a part the user said came out whole was cancelled";
}

// A journal that cannot be written keeps every print from the spooler: a job nobody could cancel
// after a crash is never made.
TEST_F(PrintNative, APrintThatCannotBeRecordedNeverReachesTheSpooler) {
  tq::testing::TempFolder folder;
  const auto file = folder.path() / kJobJournalFileName;
  std::filesystem::create_directory(file);
  auto unusable = std::make_shared<JobJournal>(file, [](std::string_view) {});
  EXPECT_EQ(unusable->health().state, JournalHealth::State::unusable);
  auto refusing = std::make_shared<OpenPrintJobs>(
      OpenPrintJobs::Options{.spooler = spooler, .run_blocking = pool.runner(), .journal = unusable});
  auto answer = std::make_shared<std::optional<Reply>>();
  print_native(call_for(Doc{.last = true}), Responder([answer](Reply reply) { *answer = std::move(reply); }), *refusing);
  pool.run_all();
  ASSERT_TRUE(*answer);
  EXPECT_FALSE((*answer)->ok);
  EXPECT_TRUE((*answer)->value.get<std::string>().starts_with(kNotRecorded)) << (*answer)->value;
  EXPECT_TRUE(spooler->jobs().empty());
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
    expect_cancelled_with(spooler->jobs().back(), {pdf(1)}, what);
  }
  EXPECT_EQ(spooler->jobs().size(), 3u);
}

TEST_F(PrintNative, DocumentsRefusedBeforeTheSpoolerEndTheirPart) {
  const std::string not_a_pdf = "PrintFailed: the document is not a PDF";
  const std::pair<Doc, std::string> refused[] = {
      {Doc{.body = pdf(2), .pages = 0}, "PrintFailed: not a page (210 \u00D7 297 mm, 0 pages)"},
      {Doc{.last = false, .body = "", .pages = 0}, "PrintFailed: not a page (210 \u00D7 297 mm, 0 pages)"},
      {Doc{.body = ""}, not_a_pdf},
      {Doc{.body = "%PDF-1.7\n1 0 obj << >> endobj\n"}, not_a_pdf},
      {Doc{.body = "<html>%%EOF"}, not_a_pdf},
      {Doc{.body = "%PDF-1.7\n% forty bytes, no PDF at all \n%%EOF\n"}, not_a_pdf},
      {Doc{.body = pdf(2).substr(0, pdf(2).size() / 2) + "\n%%EOF\n"}, not_a_pdf},
      {Doc{.body = pdf(2, 3), .pages = 1}, "PrintFailed: the document holds 3 pages, not 1"},
      {Doc{.body = pdf(2), .pages = 2}, "PrintFailed: the document holds 1 pages, not 2"},
      {Doc{.body = pdf(2), .height = 9.5}, "PrintFailed: not a page (210 \u00D7 9.5 mm, 1 pages)"},
  };
  int n = 0;
  for (auto [document, text] : refused) {
    document.job = "part-" + std::to_string(++n);
    expect_answer(sent(Doc{.job = document.job}), true, "printed");
    expect_answer(sent(document), false, text);
    expect_cancelled_with(spooler->jobs().back(), {pdf(1)}, text);

    // As the first document of a part: no job is opened for it.
    document.job = "first-" + std::to_string(n);
    const std::size_t before = spooler->jobs().size();
    expect_answer(sent(document), false, text);
    EXPECT_EQ(spooler->jobs().size(), before) << text;
  }
  // Pages as many as the request says: taken.
  expect_answer(sent(Doc{.job = "three", .last = true, .body = pdf(3, 3), .pages = 3}), true, "printed");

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
  // "open": between its documents. "sending": the page goes while its first document is on its way.
  spooler->document_verdict = [this](std::size_t job, std::size_t) -> std::expected<void, SpoolError> {
    if (job == 1) jobs->cancel_all();
    return {};
  };
  expect_answer(sent(Doc{.job = "open"}), true, "printed");
  expect_answer(sent(Doc{.job = "sending", .body = pdf(1)}), false, "PrintFailed: the page ended while printing");
  auto seen = spooler->jobs();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& job : seen) {
    EXPECT_TRUE(job.cancelled);
    EXPECT_FALSE(job.released);
  }

  // At the program's end the cancels are waited for.
  spooler->document_verdict = nullptr;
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
  for (int n = 1; n <= 3; ++n) {
    std::promise<Reply> promise;
    auto answer = promise.get_future();
    print_native(call_for(Doc{.last = n == 3, .body = pdf(n)}, n - 1),
                 Responder([&promise](Reply reply) { promise.set_value(std::move(reply)); }), *jobs);
    expect_answer(answer.get(), true, "printed");
  }
  ASSERT_EQ(spooler->jobs().size(), 1u);
  EXPECT_EQ(spooler->jobs()[0].documents, (std::vector<std::string>{pdf(1), pdf(2), pdf(3)}));
  EXPECT_TRUE(jobs->wait_until_idle(std::chrono::seconds(10)));
}

}  // namespace
}  // namespace tq::print
