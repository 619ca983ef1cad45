#include "platform/print_spooler.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/print_spooler_cups.hpp"
#include "print/printer_list.hpp"
#include "support/test_pdf.hpp"

namespace tq::platform {
namespace {

namespace fs = std::filesystem;

cups_dest_t dest(const char* name, const char* instance = nullptr, bool is_default = false) {
  return cups_dest_t{const_cast<char*>(name), const_cast<char*>(instance), is_default ? 1 : 0, 0, nullptr};
}

TEST(PrinterList, FromACupsListWithInstancesBlanksAndRepeats) {
  cups_dest_t dests[] = {
      dest("Office"),
      dest("Office", "duplex"),  // an instance repeats its printer's name
      dest("   "),
      dest(""),
      dest(" Cheques\u00A0", nullptr, true),
      dest("Cheques"),  // the same printer once trimmed
      dest("Archive"),
      dest("\u0637\u0627\u0628\u0639\u0629"),
  };
  const SpoolerPrinters raw = printers_from_cups_dests(dests, std::size(dests));
  EXPECT_EQ(raw.names.size(), std::size(dests));
  const print::PrinterList list = print::make_printer_list(raw);
  EXPECT_EQ(list.printers,
            (std::vector<std::string>{"Office", "Cheques", "Archive", "\u0637\u0627\u0628\u0639\u0629"}));
  EXPECT_EQ(list.default_printer, "Cheques");
  EXPECT_EQ(print::to_json(list), (nlohmann::json{{"printers", list.printers}, {"defaultPrinter", "Cheques"}}));
}

TEST(PrinterList, NoPrintersAndNoDefault) {
  const print::PrinterList list = print::make_printer_list(printers_from_cups_dests(nullptr, 0));
  EXPECT_TRUE(list.printers.empty());
  EXPECT_EQ(print::to_json(list), (nlohmann::json{{"printers", nlohmann::json::array()}, {"defaultPrinter", nullptr}}));
}

TEST(PrinterList, ABlankDefaultIsNoDefault) {
  const print::PrinterList list = print::make_printer_list(SpoolerPrinters{{"A"}, std::string(" ")});
  EXPECT_FALSE(list.default_printer);
}

TEST(PrinterList, NamesThatAreNotUtf8AreRepaired) {
  const print::PrinterList list = print::make_printer_list(SpoolerPrinters{{"Bad\xFFName"}, std::nullopt});
  EXPECT_EQ(list.printers, std::vector<std::string>{"Bad\uFFFDName"});
}

TEST(SpoolerMedia, StandardAndCustomSizes) {
  EXPECT_EQ(media_for_size(210, 297), "iso_a4_210x297mm");
  EXPECT_EQ(media_for_size(175, 80.5), "custom_175x80.5mm_175x80.5mm");
}

// A one-page A4 PDF whose page says `text`: small, and whole enough for pdfinfo and pdfunite.
std::string one_page_pdf(const std::string& text) { return tq::testing::test_pdf(1, text); }

// Success, or the spooler's reason for the failure.
::testing::AssertionResult spooled(const std::expected<void, SpoolError>& result) {
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the spooler said: " << result.error().reason;
}

// The CUPS fixture scripts, found from this source file (host/tests/ -> scripts/test-cups/).
fs::path fixture(const char* script) {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "scripts" / "test-cups" / script;
}

// The real CUPS client against a private CUPS server (scripts/test-cups), when cupsd is installed.
class CupsSpooler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists("/usr/sbin/cupsd")) return;
    char pattern[] = "/tmp/tq-cups-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    // The filter cupsd puts before the backend of a job of several documents runs as "lp".
    fs::permissions(pattern, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    dir_ = fs::path(pattern) / "cups";
    // A job without its last document would print after a second: held jobs must not.
    const std::string start = fixture("start.sh").string() + " '" + dir_.string() + "' 1 >/dev/null 2>&1";
    if (std::system(start.c_str()) != 0) return;
    // libcups reads these once, on first use.
    setenv("CUPS_SERVER", (dir_ / "cups.sock").c_str(), 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    running_ = true;
  }
  static void TearDownTestSuite() {
    if (dir_.empty()) return;
    std::system((fixture("stop.sh").string() + " '" + dir_.string() + "'").c_str());
    fs::remove_all(dir_.parent_path());
  }
  void SetUp() override {
    if (!running_) GTEST_SKIP() << "no private CUPS server (cupsd missing or failed to start)";
  }

  static int lpadmin(const std::string& args) { return std::system(("lpadmin " + args + " 2>/dev/null").c_str()); }

  static std::set<std::string> saved_jobs() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "jobs"))
      if (entry.path().extension() == ".pdf") names.insert(entry.path().filename().string());
    return names;
  }

  static std::vector<std::string> saved_since(const std::set<std::string>& before) {
    std::vector<std::string> added;
    std::ranges::set_difference(saved_jobs(), before, std::back_inserter(added));
    return added;
  }

  // The jobs saved since `before`, waiting (bounded) until there are `count`: the backend writes
  // after the spooler has taken the job.
  static std::vector<std::string> new_jobs(const std::set<std::string>& before, std::size_t count) {
    for (int i = 0; i < 400 && saved_since(before).size() < count; ++i) usleep(25'000);
    return saved_since(before);
  }

  static std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static int page_count(const fs::path& pdf) {
    const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
    char line[256];
    while (out && std::fgets(line, sizeof line, out.get()))
      if (std::string_view(line).starts_with("Pages:")) return std::atoi(line + 6);
    return -1;
  }

  // Jobs of the queue not yet finished: pending, held while their documents come, or printing;
  // waiting (bounded) for no more than `expected`: a job is marked done just after its backend ends.
  static int unfinished_jobs(int expected) {
    int count = 0;
    for (int i = 0; i < 400; ++i) {
      cups_job_t* jobs = nullptr;
      count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Q", 0, CUPS_WHICHJOBS_ACTIVE);
      cupsFreeJobs(count, jobs);
      if (count <= expected) break;
      usleep(25'000);
    }
    return count;
  }

  static pid_t cupsd() {
    std::ifstream in(dir_ / "cupsd.pid");
    pid_t pid = 0;
    in >> pid;
    return pid;
  }

  static std::unique_ptr<SpooledJob> open(std::optional<std::string> printer = "Q") {
    auto job = make_print_spooler()->open_job(SpoolJobOptions{std::move(printer), 210, 297, "test"});
    EXPECT_TRUE(job) << (job ? "" : job.error().reason);
    return job ? std::move(*job) : nullptr;
  }

  static inline fs::path dir_;
  static inline bool running_ = false;
};

TEST_F(CupsSpooler, PrintsOnTheNamedAndTheDefaultQueueAndListsThem) {
  auto spooler = make_print_spooler();
  const print::PrinterList list = print::make_printer_list(spooler->printers().value());
  EXPECT_EQ(list.printers, std::vector<std::string>{"Q"});
  EXPECT_EQ(list.default_printer, "Q");

  const auto before = saved_jobs();
  for (auto printer : {std::optional<std::string>("Q"), std::optional<std::string>()}) {
    auto job = open(printer);
    ASSERT_TRUE(job);
    EXPECT_TRUE(spooled(job->send_document(one_page_pdf("alone"), true)));
    EXPECT_TRUE(spooled(job->release()));
  }
  EXPECT_EQ(new_jobs(before, 2).size(), 2u);
}

// A part of several documents is one job: held while its documents come (another job passes it
// meanwhile), held still after its last one, past the server's wait for a job's documents, until it
// is released; then printed whole, its documents in order.
TEST_F(CupsSpooler, APartsDocumentsPrintAsOneJob) {
  const std::string documents[] = {one_page_pdf("first"), one_page_pdf("second"), one_page_pdf("third")};
  auto before = saved_jobs();
  auto part = open();
  ASSERT_TRUE(part);
  ASSERT_TRUE(spooled(part->send_document(documents[0], false)));
  ASSERT_TRUE(spooled(part->send_document(documents[1], false)));

  auto other = open();
  ASSERT_TRUE(other);
  ASSERT_TRUE(spooled(other->send_document(one_page_pdf("another program's"), true)));
  ASSERT_TRUE(spooled(other->release()));
  auto passed = new_jobs(before, 1);
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(page_count(dir_ / "jobs" / passed[0]), 1);
  EXPECT_FALSE(fs::exists(dir_ / "jobs" / (fs::path(passed[0]).stem().string() + ".documents")));
  // The queue takes its jobs in order: had the part been printable, it would have printed first.
  EXPECT_EQ(unfinished_jobs(1), 1) << "the open part is no longer waiting for its documents";
  EXPECT_EQ(saved_since(before).size(), 1u) << "the open part printed before its last document";

  before = saved_jobs();
  ASSERT_TRUE(spooled(part->send_document(documents[2], true)));
  EXPECT_EQ(make_print_spooler()->job_state(part->id()), SpoolJobState::held);
  sleep(3);  // the server waits 1 s for a job's documents and looks at its jobs every second or so
  EXPECT_EQ(saved_since(before).size(), 0u) << "the part printed before it was released";
  EXPECT_EQ(make_print_spooler()->job_state(part->id()), SpoolJobState::held);
  ASSERT_TRUE(spooled(part->release()));
  auto printed = new_jobs(before, 1);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(page_count(dir_ / "jobs" / printed[0]), 3);
  const fs::path sent = dir_ / "jobs" / (fs::path(printed[0]).stem().string() + ".documents");
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(read_file(sent / (std::to_string(n) + ".pdf")), documents[n - 1]) << "document " << n;
}

TEST_F(CupsSpooler, ACancelledPartPrintsNothing) {
  auto before = saved_jobs();
  auto cancelled = open();
  ASSERT_TRUE(cancelled);
  ASSERT_TRUE(spooled(cancelled->send_document(one_page_pdf("never"), false)));
  EXPECT_TRUE(spooled(cancelled->cancel()));
  EXPECT_EQ(make_print_spooler()->job_state(cancelled->id()), SpoolJobState::dropped);
  EXPECT_EQ(unfinished_jobs(0), 0) << "the cancelled part still waits to print";
  EXPECT_EQ(saved_since(before).size(), 0u) << "the cancelled part printed";
  // Another user's job, or an id never given, is not ours to touch.
  EXPECT_EQ(make_print_spooler()->job_state(99999), SpoolJobState::unknown);
}

// A server that takes requests and never answers (stopped): every call ends within the limit with
// "the printer server did not answer", a document it never confirmed is never taken as sent, and the
// job it may still get once it wakes stays held, so nothing prints.
TEST_F(CupsSpooler, ASilentServerIsAFailureWithinTheLimitAndNothingPrints) {
  const auto before = saved_jobs();
  auto spooler = make_print_spooler(std::chrono::milliseconds(400));
  auto part = spooler->open_job(SpoolJobOptions{"Q", 210, 297, "test"});
  ASSERT_TRUE(part);
  ASSERT_TRUE(spooled((*part)->send_document(one_page_pdf("first"), false)));

  ASSERT_EQ(kill(cupsd(), SIGSTOP), 0);
  const auto started = std::chrono::steady_clock::now();
  auto sent = (*part)->send_document(one_page_pdf("last"), true);
  auto listed = spooler->printers();
  auto opened = spooler->open_job(SpoolJobOptions{std::nullopt, 210, 297, "test"});
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(kill(cupsd(), SIGCONT), 0);

  ASSERT_FALSE(sent) << "a document the server never confirmed was taken as sent";
  EXPECT_EQ(sent.error().kind, SpoolError::Kind::silent);
  EXPECT_EQ(sent.error().reason, "the printer server did not answer");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind, SpoolError::Kind::silent);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, SpoolError::Kind::silent);
  EXPECT_LT(waited, std::chrono::seconds(5)) << "three calls of a 0.4 s limit";

  // Awake again, the server may have taken the last document after all: the job is held, not printed.
  sleep(2);
  EXPECT_EQ(spooler->job_state((*part)->id()), SpoolJobState::held);
  EXPECT_EQ(saved_since(before).size(), 0u);
  EXPECT_TRUE(spooled(spooler->cancel_job((*part)->id())));
  EXPECT_EQ(unfinished_jobs(0), 0);
}

// A part let go to print waits at a paused queue: the queue says so, and a cancel then keeps it off
// paper for good. A job printed whole can no longer be cancelled: the spooler refuses.
TEST_F(CupsSpooler, AReleasedPartAtAPausedQueueIsPausedAndCancelledForGood) {
  auto spooler = make_print_spooler();
  auto before = saved_jobs();
  ASSERT_EQ(std::system("cupsdisable Q 2>/dev/null"), 0);
  auto part = open();
  ASSERT_TRUE(part);
  ASSERT_TRUE(spooled(part->send_document(one_page_pdf("paused"), true)));
  ASSERT_TRUE(spooled(part->release()));
  const auto paused = spooler->job_state(part->id());
  EXPECT_EQ(paused, SpoolJobState::paused);
  EXPECT_TRUE(platform::may_still_print(paused.value_or(SpoolJobState::unknown)));
  EXPECT_TRUE(spooled(spooler->cancel_job(part->id())));
  ASSERT_EQ(std::system("cupsenable Q 2>/dev/null"), 0);
  EXPECT_EQ(spooler->job_state(part->id()), SpoolJobState::dropped);
  sleep(2);
  EXPECT_EQ(saved_since(before).size(), 0u) << "a part cancelled at the paused queue printed once it went on";

  auto whole = open();
  ASSERT_TRUE(whole);
  ASSERT_TRUE(spooled(whole->send_document(one_page_pdf("whole"), true)));
  ASSERT_TRUE(spooled(whole->release()));
  ASSERT_EQ(new_jobs(before, 1).size(), 1u);
  EXPECT_EQ(unfinished_jobs(0), 0);
  EXPECT_EQ(spooler->job_state(whole->id()), SpoolJobState::printed);
  auto refused = spooler->cancel_job(whole->id());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SpoolError::Kind::failed);
}

// A server end that reads each request and closes the connection without a word, as a dropped link
// or a restarting server does: the request's fate is unknown, not refused.
class CuttingServer {
 public:
  explicit CuttingServer(fs::path socket) : path_(std::move(socket)) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0) return;
    thread_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) continue;
        // The whole request head, then whatever of the body has come: then nothing more.
        std::string seen;
        char buffer[4096];
        pollfd reading{peer, POLLIN, 0};
        while (seen.find("\r\n\r\n") == std::string::npos && ::poll(&reading, 1, 1000) > 0) {
          const auto got = ::read(peer, buffer, sizeof buffer);
          if (got <= 0) break;
          seen.append(buffer, static_cast<std::size_t>(got));
        }
        ++cut_;
        ::close(peer);
      }
    });
  }
  ~CuttingServer() {
    thread_ = {};
    ::close(fd_);
    fs::remove(path_);
  }
  [[nodiscard]] int cut() const { return cut_.load(); }

 private:
  fs::path path_;
  int fd_ = -1;
  std::atomic<int> cut_{0};
  std::jthread thread_;
};

// A cancel or a release whose connection closes before the answer is unconfirmed (`silent`), never a
// refusal: the job may still print, and only its state, asked afterwards, says otherwise.
TEST_F(CupsSpooler, ACutConnectionIsNoRefusal) {
  auto spooler = make_print_spooler(std::chrono::milliseconds(5'000));
  ASSERT_EQ(std::system("cupsdisable Q 2>/dev/null"), 0);
  auto part = open();
  ASSERT_TRUE(part);
  ASSERT_TRUE(spooled(part->send_document(one_page_pdf("cut"), true)));
  auto held = open();
  ASSERT_TRUE(held);
  ASSERT_TRUE(spooled(held->send_document(one_page_pdf("held"), true)));
  ASSERT_TRUE(spooled(part->release()));

  std::expected<void, SpoolError> cancel, release, own_cancel;
  {
    CuttingServer cutting(dir_ / "cutting.sock");
    cupsSetServer((dir_ / "cutting.sock").c_str());
    cancel = spooler->cancel_job(part->id());
    release = held->release();
    own_cancel = held->cancel();
    cupsSetServer((dir_ / "cups.sock").c_str());
    EXPECT_GE(cutting.cut(), 3);
  }
  for (const auto* reply : {&cancel, &release, &own_cancel}) {
    ASSERT_FALSE(*reply);
    EXPECT_EQ(reply->error().kind, SpoolError::Kind::silent) << reply->error().reason;
  }
  // Nothing reached the server: the part still waits at the paused queue, the other still held.
  EXPECT_EQ(spooler->job_state(part->id()), SpoolJobState::paused);
  EXPECT_EQ(spooler->job_state(held->id()), SpoolJobState::held);
  EXPECT_TRUE(spooled(spooler->cancel_job(part->id())));
  EXPECT_TRUE(spooled(spooler->cancel_job(held->id())));
  ASSERT_EQ(std::system("cupsenable Q 2>/dev/null"), 0);
  EXPECT_EQ(unfinished_jobs(0), 0);
}

TEST_F(CupsSpooler, RefusingMissingAndAbsentQueuesAreUnavailable) {
  auto spooler = make_print_spooler();
  auto options = [](std::optional<std::string> printer) { return SpoolJobOptions{std::move(printer), 210, 297, "test"}; };
  auto unknown = spooler->open_job(options("NoSuchQueue"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, SpoolError::Kind::unavailable);

  const auto before = saved_jobs();
  auto cut_short = spooler->open_job(options(std::string("Q\0x", 3)));
  ASSERT_FALSE(cut_short) << "a name with a NUL is no queue, not the queue named by its first part";
  EXPECT_EQ(cut_short.error().kind, SpoolError::Kind::unavailable);
  EXPECT_EQ(saved_jobs(), before);

  ASSERT_EQ(std::system("cupsreject Q 2>/dev/null"), 0);
  auto refused = spooler->open_job(options("Q"));
  std::system("cupsaccept Q 2>/dev/null");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SpoolError::Kind::unavailable);

  ASSERT_EQ(lpadmin("-x Q"), 0);
  auto none = spooler->open_job(options(std::nullopt));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, SpoolError::Kind::unavailable);
  const print::PrinterList empty = print::make_printer_list(spooler->printers().value());
  EXPECT_TRUE(empty.printers.empty());
  EXPECT_FALSE(empty.default_printer);
  ASSERT_EQ(lpadmin("-p Q -E -v tqsave:/ -m raw"), 0);
  ASSERT_EQ(lpadmin("-d Q"), 0);
}

}  // namespace
}  // namespace tq::platform
