/*
 * Tests the way of a PDF from a command call to a file on disk. The separate steps come first:
 * cleaning the suggested name, decoding headers, reading the count, checking the body and building
 * the reply JSON. The SavePdfCommand fixture then drives save_pdf as a whole, with a dialog that
 * answers at once and tasks that run inline, so the reply has arrived when save_pdf returns. Its
 * temporary directory and the recorded dialog options and admitted paths are what those tests
 * inspect.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/command.hpp"
#include "print/commands.hpp"
#include "print/pdf_file.hpp"
#include "print/save_pdf_request.hpp"

namespace tq::print {
namespace {

namespace fs = std::filesystem;
using framework::CommandCall;
using framework::Reply;
using framework::Responder;

// The error text, or "" when there is none.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
  // Success gives "", which equals none of the expected messages, so a test that wants an error
  // fails with a readable comparison instead of reading a missing error.
  return result ? std::string() : result.error();
}

TEST(PdfFileName, CleansTheSuggestion) {
  struct Case {
    std::string suggested;
    std::string expected;
  };
  // Forbidden characters turn into one dash each, so the three in a row after w give three dashes.
  // Control characters turn into spaces, and runs of spaces shrink to one. An existing .pdf keeps
  // its letter case; any other ending gets .pdf added. The literal with \x01 is split because the
  // c after it would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"Cheques: March/April.PDF", "Cheques- March-April.PDF"},
      {"  report  ", "report.pdf"},
      {"...hidden", "hidden.pdf"},
      {". hidden", " hidden.pdf"},  // only trailing white space goes once the dots are removed
      {"a\tb\x01"
       "c  d",
       "a b c d.pdf"},
      {"x*y?z<w>|\"q\\", "x-y-z-w---q-.pdf"},
      {"report.pdf", "report.pdf"},
      {"report .Pdf", "report.Pdf"},
      {"notes.txt", "notes.txt.pdf"},
      {"\u00A0\u0634\u064A\u0643\u3000", "\u0634\u064A\u0643.pdf"},
  };
  for (const auto& c : cases) {
    auto name = pdf_file_name(c.suggested);
    ASSERT_TRUE(name) << c.suggested;
    EXPECT_EQ(*name, c.expected) << c.suggested;
  }
}

TEST(PdfFileName, EmptyAfterCleaningFails) {
  // A bare extension counts as no name at all, and so do dots and spaces in front of one.
  for (std::string suggested : {"", "   ", "....", ".pdf", " ... .pdf"})
    EXPECT_EQ(error_of(pdf_file_name(suggested)), "the suggested file name is empty") << suggested;
}

TEST(PdfFileName, CutsLongNamesOnALetterBoundary) {
  std::string arabic;
  while (arabic.size() < 300) arabic += "\u0634";  // two bytes each
  arabic += "\u0643";                              // 302 bytes
  std::string odd = "a" + arabic;                  // the 200th byte falls inside a letter
  auto name = pdf_file_name(odd);
  ASSERT_TRUE(name);
  // The limit of 200 bytes holds for the name without its extension. The a and 99 whole letters
  // make 1 + 2 * 99 = 199 bytes; a hundredth letter would end at byte 201. The four bytes of .pdf
  // come on top.
  EXPECT_EQ(name->size(), 199u + 4u);
  EXPECT_EQ(*name, "a" + arabic.substr(0, 198) + ".pdf");
}

// The default body starts with the PDF signature, because the body is checked before the headers
// and a test about headers must get past that check.
CommandCall call_with(std::vector<framework::Header> headers, std::string body = "%PDF-1.7\n") {
  CommandCall call;
  call.name = "save_pdf";
  call.window_label = "main";
  call.body = std::move(body);
  call.headers = std::move(headers);
  return call;
}

TEST(RequiredHeader, DecodesAndRefuses) {
  struct Case {
    std::optional<std::string> value;
    std::string expected;  // value, or the error
    bool ok;
  };
  const std::string name(kNameHeader);
  // Only percent escapes are decoded, so a plus stays a plus, unlike in form encoding. "%4" is cut
  // short, "%G1" is not hex, and "%FF" decodes to a byte that cannot occur in UTF-8. A raw byte
  // outside ASCII has its own error.
  const Case cases[] = {
      {"%41bc", "Abc", true},
      {"a+b%20c", "a+b c", true},
      {"%D8%B4", "\u0634", true},
      {"tab\there", "tab\there", true},
      {"%4", "header " + name + " is not valid URI-encoded UTF-8", false},
      {"%G1", "header " + name + " is not valid URI-encoded UTF-8", false},
      {"%FF", "header " + name + " is not valid URI-encoded UTF-8", false},
      {"caf\xC3\xA9", "header " + name + " is not ASCII", false},
      {std::nullopt, "missing header " + name, false},
  };
  for (const auto& c : cases) {
    std::vector<framework::Header> headers;
    // A case without a value sends no header at all, which is how the missing-header error is
    // reached.
    if (c.value) headers.push_back({name, *c.value});
    auto value = required_header(call_with(headers), kNameHeader);
    EXPECT_EQ(value.has_value(), c.ok) << c.expected;
    EXPECT_EQ(value ? *value : value.error(), c.expected);
  }
}

TEST(ChequeCount, ReadsAnUnsignedDecimal) {
  // Zero is never an accepted count, so value_or(0) cannot hide a failure.
  EXPECT_EQ(read_cheque_count(" 12 ").value_or(0), 12u);
  EXPECT_EQ(read_cheque_count("+3").value_or(0), 3u);
  EXPECT_EQ(read_cheque_count("100000").value_or(0), 100000u);
  EXPECT_EQ(error_of(read_cheque_count("0")), "cannot export 0 cheques");
  // 100000 is the largest count accepted. 100001 is still read as a number and refused for its
  // size, while 4294967296, one more than 32 bits hold, is reported below as not a number.
  EXPECT_EQ(error_of(read_cheque_count("100001")), "cannot export 100001 cheques");
  for (std::string bad : {"12a", "", "-1", "+", "++1", "4294967296", "1.0", " "})
    EXPECT_EQ(error_of(read_cheque_count(bad)), "the cheque count is not a number") << bad;
}

TEST(PdfBody, RawAndJsonBodies) {
  EXPECT_EQ(pdf_bytes_from_raw("%PDF-1.4 x").value_or(""), "%PDF-1.4 x");
  EXPECT_EQ(error_of(pdf_bytes_from_raw("%PDF")), "the body is not a PDF");
  EXPECT_EQ(error_of(pdf_bytes_from_raw("")), "the body is not a PDF");
  // These bytes lack the PDF signature too, so the message also shows that the size is checked
  // first.
  EXPECT_EQ(error_of(pdf_bytes_from_raw(std::string(kMaxPdfBytes + 1, 'x'))), "the PDF is too large");

  using nlohmann::json;
  // These five numbers are the character codes of "%PDF-", the shortest body that passes; the four
  // bytes of "%PDF" alone do not.
  EXPECT_EQ(pdf_bytes_from_json(json::parse("[37, 80, 68, 70, 45]")).value_or(""), "%PDF-");
  EXPECT_EQ(error_of(pdf_bytes_from_json(json::parse("[37, 80, 68, 70, 256]"))), "the body is not a byte array");
  // 37.0 here and -0 below have the value of a byte, but the JSON library holds them as a float
  // and a signed integer, and neither kind is taken.
  EXPECT_EQ(error_of(pdf_bytes_from_json(json::parse("[37.0, 80, 68, 70, 45]"))), "the body is not a byte array");
  EXPECT_EQ(error_of(pdf_bytes_from_json(json::parse("[-0, 80, 68, 70, 45]"))), "the body is not a byte array");
  EXPECT_EQ(error_of(pdf_bytes_from_json(json::parse("[37, 80]"))), "the body is not a PDF");
  EXPECT_EQ(error_of(pdf_bytes_from_json(json::parse(R"({"bytes": []})"))), "the body must be the PDF's bytes");
}

TEST(SavePdfRequest, ChecksInOrder) {
  // The name decodes to "Cheques: May" before it is cleaned, so the escaped colon still becomes a
  // dash.
  const std::vector<framework::Header> good = {{"x-tallyquill-name", "Cheques%3A%20May"}, {"x-tallyquill-count", "2"}};
  auto read = read_save_pdf_request(call_with(good));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->file_name, "Cheques- May.pdf");
  EXPECT_EQ(read->cheque_count, 2u);

  // Each failing call from here on gets one check further: body, name header, cleaned name, count
  // header. Where a call has several faults, the earliest check gives the error.
  EXPECT_EQ(error_of(read_save_pdf_request(call_with({}, "nope"))), "the body is not a PDF");
  // A JSON body of any other kind than an array, `null` included, is not the PDF's bytes.
  auto json_null = call_with(good, "null");
  // The content type selects the JSON reading. Without it the same four characters would be taken
  // as raw bytes and fail as not a PDF.
  json_null.headers.push_back({"content-type", "application/json"});
  EXPECT_EQ(error_of(read_save_pdf_request(json_null)), "the body must be the PDF's bytes");
  EXPECT_EQ(error_of(read_save_pdf_request(call_with({{"x-tallyquill-count", "2"}}))),
            "missing header x-tallyquill-name");
  // "%2E%2E" decodes to two dots, which cleaning removes. The count is bad as well, but the name
  // is judged first.
  EXPECT_EQ(error_of(read_save_pdf_request(call_with({{"x-tallyquill-name", "%2E%2E"}, {"x-tallyquill-count", "x"}}))),
            "the suggested file name is empty");
  EXPECT_EQ(error_of(read_save_pdf_request(call_with({{"x-tallyquill-name", "a"}}))),
            "missing header x-tallyquill-count");
}

TEST(SavePdfReply, Json) {
  // JSON equality covers all keys: a saved reply has no reason or message, while a cancelled one
  // carries message as an explicit null.
  EXPECT_EQ(to_json(saved_reply("/tmp/a.pdf")), (nlohmann::json{{"saved", true}, {"path", "/tmp/a.pdf"}}));
  EXPECT_EQ(to_json(cancelled_reply()),
            (nlohmann::json{{"saved", false}, {"reason", "cancelled"}, {"message", nullptr}}));
  EXPECT_EQ(to_json(io_failure_reply("x")), (nlohmann::json{{"saved", false}, {"reason", "io"}, {"message", "x"}}));
}

// The command end to end with a dialog that answers at once, and the real file write.
class SavePdfCommand : public testing::Test {
 protected:
  // Answers from inside save(), so no event loop is needed. The command owns the dialog object, so
  // the options are recorded through a pointer into the fixture, where the test can still read
  // them afterwards.
  class AnsweringDialogs final : public plugins::FileDialogs {
   public:
    AnsweringDialogs(std::optional<fs::path> answer, plugins::SaveDialogOptions* asked)
        : answer_(answer), asked_(asked) {}
    void open(plugins::OpenDialogOptions, plugins::DialogAnswer answer) override { answer({}); }
    void save(plugins::SaveDialogOptions options, plugins::DialogAnswer answer) override {
      *asked_ = options;
      // An empty list means the dialog was closed without a choice; a chosen path is the only
      // element.
      answer(answer_ ? std::vector<std::string>{answer_->string()} : std::vector<std::string>{});
    }

   private:
    std::optional<fs::path> answer_;
    plugins::SaveDialogOptions* asked_;
  };

  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/tq-save-pdf-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The read-only test may have made this file immutable, and then not even the superuser can
    // delete it, so the flag must go before remove_all. For the other tests the file does not
    // exist and the complaint is discarded.
    std::system(("chattr -i '" + (dir_ / "locked.pdf").string() + "' 2>/dev/null").c_str());
    fs::remove_all(dir_);
  }

  // Runs the whole command once for the given dialog answer. The lambdas refer to locals of this
  // function, which holds only because both runners call their task on the spot; a runner that
  // kept a task would use them after they are gone.
  Reply run(std::optional<fs::path> answer, std::string bytes) {
    std::optional<Reply> reply;
    SavePdfServices services{
        .run_on_main = [](framework::Task task) { task(); },
        .run_blocking = [](framework::Task task) { task(); },
        .dialogs = [&] { return std::make_unique<AnsweringDialogs>(answer, &asked_); },
        .allow_file = [&](const fs::path& path) { allowed_.push_back(path); },
    };
    save_pdf(call_with({{"x-tallyquill-name", "May%20run"}, {"x-tallyquill-count", "3"}}, std::move(bytes)),
             Responder([&](Reply r) { reply = std::move(r); }), std::move(services));
    EXPECT_TRUE(reply);
    // The fallback lets a test without a reply fail on its comparisons instead of reading an empty
    // optional.
    return reply.value_or(Reply{false, "no reply"});
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  plugins::SaveDialogOptions asked_;
  // Paths given to allow_file, in order; a cancelled or failed save must add none.
  std::vector<fs::path> allowed_;
};

TEST_F(SavePdfCommand, WritesExactlyTheBytesSentAndAdmitsTheFile) {
  std::string bytes = "%PDF-1.7\n";
  // Since 7 is odd, i * 7 cut to a byte runs through all 256 values, NUL and line ends included,
  // so text translation or a stop at NUL would show up.
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>(i * 7));
  const fs::path target = dir_ / "out.pdf";
  std::ofstream(target) << "an older, longer file that must not leave a tail behind........................";
  Reply reply = run(target, bytes);
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, (nlohmann::json{{"saved", true}, {"path", target.string()}}));
  EXPECT_EQ(read(target), bytes);
  EXPECT_EQ(allowed_, std::vector<fs::path>{target});
  EXPECT_EQ(asked_.default_path, "May run.pdf");
  ASSERT_EQ(asked_.filters.size(), 1u);
  EXPECT_EQ(asked_.filters[0].name, "PDF");
  EXPECT_EQ(asked_.filters[0].extensions, std::vector<std::string>{"pdf"});
}

TEST_F(SavePdfCommand, ClosingTheDialogIsCancelled) {
  Reply reply = run(std::nullopt, "%PDF-1.7\n");
  // Closing the dialog is a normal result, not a rejection: ok stays true and the value tells what
  // happened. An io failure is reported the same way.
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, (nlohmann::json{{"saved", false}, {"reason", "cancelled"}, {"message", nullptr}}));
  EXPECT_TRUE(allowed_.empty());
}

TEST_F(SavePdfCommand, AReadOnlyTargetIsAnIoFailureNamingThePath) {
  const fs::path target = dir_ / "locked.pdf";
  std::ofstream(target) << "keep";
  // The directory stays writable, so renaming a new file over this one would be permitted. The
  // test demands that the file's own mode is respected all the same.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The superuser writes through file modes; make the file immutable instead where the file system can.
  if (geteuid() == 0 && std::system(("chattr +i '" + target.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no way to make a file read-only for the superuser here";
  Reply reply = run(target, "%PDF-1.7\n");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value["saved"], false);
  EXPECT_EQ(reply.value["reason"], "io");
  // What follows the path is the system's own text, so only the start is compared.
  EXPECT_TRUE(reply.value["message"].get<std::string>().starts_with(target.string() + ": ")) << reply.value.dump();
  EXPECT_TRUE(allowed_.empty());
}

TEST_F(SavePdfCommand, AWriteCutShortLeavesTheEarlierFileAndNoTemporaryFile) {
  // A file-size limit makes the write fail after the first bytes, as a full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const std::string bytes = "%PDF-1.7\n" + std::string(20000, 'x');
  const std::string earlier_pdf = "%PDF-1.4 the cheques exported last week";
  const fs::path fresh = dir_ / "fresh.pdf";
  const fs::path earlier = dir_ / "earlier.pdf";
  const fs::path real = dir_ / "real.pdf";
  const fs::path link = dir_ / "link.pdf";
  // The unnamed streams close at the end of their statements, so these contents are in place
  // before the limit drops.
  std::ofstream(earlier) << earlier_pdf;
  std::ofstream(real) << "old";
  fs::create_symlink(real, link);

  rlimit small = before;
  // 4096 is less than the 20009 bytes sent. Going past the limit raises SIGXFSZ, which would end
  // the process if it were not ignored above; now the write just fails. Only the soft limit is
  // lowered, because an ordinary user could not raise the hard one again.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Reply replies[] = {run(fresh, bytes), run(earlier, bytes), run(link, bytes)};
  // The limit covers the whole process, so it is restored before any check can end the test early.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);

  for (const Reply& reply : replies) {
    EXPECT_EQ(reply.value["saved"], false);
    EXPECT_EQ(reply.value["reason"], "io");
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(read(earlier), earlier_pdf);  // byte for byte
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(real), "old");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{"earlier.pdf", "link.pdf", "real.pdf"})) << "a temporary file was left";
  EXPECT_TRUE(allowed_.empty());
}

TEST_F(SavePdfCommand, ReplacingKeepsTheFilesModeAndWritesThroughALink) {
  const fs::path real = dir_ / "real.pdf";
  const fs::path link = dir_ / "link.pdf";
  std::ofstream(real) << "old";
  // Mode 0640 differs from both the 0600 that mkstemp gives and the 0644 usual for new files, so a
  // replacement that did not take over the old mode would be noticed.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, link);
  Reply reply = run(link, "%PDF-1.7\nnew");
  EXPECT_EQ(reply.value["saved"], true) << reply.value.dump();
  // Renaming a new file over the link's own path would turn it into a plain file and leave
  // real.pdf with the old text.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(real), "%PDF-1.7\nnew");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SavePdfCommand, ARequestErrorRejectsBeforeAnyDialog) {
  std::optional<Reply> reply;
  bool dialog_made = false;
  SavePdfServices services{.run_on_main = [](framework::Task task) { task(); },
                           .run_blocking = [](framework::Task task) { task(); },
                           .dialogs =
                               [&] {
                                 dialog_made = true;
                                 // A null dialog is enough, since a count of 0 must be refused
                                 // before one is asked for.
                                 return std::unique_ptr<plugins::FileDialogs>();
                               },
                           .allow_file = {}};
  save_pdf(call_with({{"x-tallyquill-name", "a"}, {"x-tallyquill-count", "0"}}),
           Responder([&](Reply r) { reply = std::move(r); }), std::move(services));
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->value, "cannot export 0 cheques");
  EXPECT_FALSE(dialog_made);
}

TEST_F(SavePdfCommand, AWriteThatNeverRunsStillAnswers) {
  std::optional<Reply> reply;
  SavePdfServices services{.run_on_main = [](framework::Task task) { task(); },
                           .run_blocking = [](framework::Task task) { auto dropped = std::move(task); },
                           .dialogs = [&] { return std::make_unique<AnsweringDialogs>(dir_ / "x.pdf", &asked_); },
                           .allow_file = {}};
  save_pdf(call_with({{"x-tallyquill-name", "a"}, {"x-tallyquill-count", "1"}}),
           Responder([&](Reply r) { reply = std::move(r); }), std::move(services));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value["reason"], "io");
  EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
}

}  // namespace
}  // namespace tq::print
