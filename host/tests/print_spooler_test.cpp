#include "platform/print_spooler.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/print_spooler_cups.hpp"
#include "print/printer_list.hpp"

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

// The CUPS fixture scripts, found from this source file (host/tests/ -> scripts/test-cups/).
fs::path fixture(const char* script) {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "scripts" / "test-cups" / script;
}

// The real CUPS client against a private CUPS server (scripts/test-cups), when cupsd is installed.
class CupsSpooler : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists("/usr/sbin/cupsd")) return;
    char pattern[] = "/tmp/tq-cups-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = fs::path(pattern) / "cups";
    const std::string start = fixture("start.sh").string() + " '" + dir_.string() + "' >/dev/null 2>&1";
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

  static fs::path pdf_file() {
    const fs::path path = dir_ / "job.pdf";
    std::ofstream(path, std::ios::binary) << "%PDF-1.4\n% a tiny document\n%%EOF\n";
    return path;
  }

  static std::size_t saved_jobs() {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "jobs"))
      if (entry.path().extension() == ".pdf") ++n;
    return n;
  }

  static std::string saved_job(int id) {
    std::ifstream in(dir_ / "jobs" / (std::to_string(id) + ".pdf"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static inline fs::path dir_;
  static inline bool running_ = false;
};

TEST_F(CupsSpooler, PrintsOnTheNamedAndTheDefaultQueueAndListsThem) {
  auto spooler = make_print_spooler();
  const print::PrinterList list = print::make_printer_list(spooler->printers());
  EXPECT_EQ(list.printers, std::vector<std::string>{"Q"});
  EXPECT_EQ(list.default_printer, "Q");

  const std::size_t before = saved_jobs();
  EXPECT_TRUE(spooler->submit(SpoolJob{"Q", pdf_file().string(), 210, 297, "test"}));
  EXPECT_TRUE(spooler->submit(SpoolJob{std::nullopt, pdf_file().string(), 210, 297, "test"}));
  // The backend writes after the job was accepted: wait for it (bounded).
  for (int i = 0; i < 200 && saved_jobs() < before + 2; ++i) usleep(25'000);
  EXPECT_EQ(saved_jobs(), before + 2);
}

TEST_F(CupsSpooler, RefusingMissingAndAbsentQueuesAreUnavailable) {
  auto spooler = make_print_spooler();
  auto unknown = spooler->submit(SpoolJob{"NoSuchQueue", pdf_file().string(), 210, 297, "test"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, SpoolError::Kind::unavailable);

  const std::size_t before = saved_jobs();
  auto cut_short = spooler->submit(SpoolJob{std::string("Q\0x", 3), pdf_file().string(), 210, 297, "test"});
  ASSERT_FALSE(cut_short) << "a name with a NUL is no queue, not the queue named by its first part";
  EXPECT_EQ(cut_short.error().kind, SpoolError::Kind::unavailable);
  EXPECT_EQ(saved_jobs(), before);

  ASSERT_EQ(std::system("cupsreject Q 2>/dev/null"), 0);
  auto refused = spooler->submit(SpoolJob{"Q", pdf_file().string(), 210, 297, "test"});
  std::system("cupsaccept Q 2>/dev/null");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SpoolError::Kind::unavailable);

  ASSERT_EQ(lpadmin("-x Q"), 0);
  auto none = spooler->submit(SpoolJob{std::nullopt, pdf_file().string(), 210, 297, "test"});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, SpoolError::Kind::unavailable);
  const print::PrinterList empty = print::make_printer_list(spooler->printers());
  EXPECT_TRUE(empty.printers.empty());
  EXPECT_FALSE(empty.default_printer);
  ASSERT_EQ(lpadmin("-p Q -E -v tqsave:/ -m raw"), 0);
  ASSERT_EQ(lpadmin("-d Q"), 0);
}

}  // namespace
}  // namespace tq::platform
