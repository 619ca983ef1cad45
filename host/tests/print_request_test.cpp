#include "print/print_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tq::print {
namespace {

constexpr const char* kInvalid = "invalid args `request` for command `print_native`: ";

struct Case {
  const char* name;
  std::string body;   // the command's JSON arguments as sent
  std::string error;  // empty: accepted
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string request(const std::string& members) { return R"({"request":{)" + members + "}}"; }

class PrintRequestTable : public testing::TestWithParam<Case> {};

TEST_P(PrintRequestTable, ReadsAndChecks) {
  const Case& c = GetParam();
  auto read = read_print_request_body(c.body);
  std::string error;
  if (!read) {
    error = read.error();
  } else if (auto fits = check_print_request(*read); !fits) {
    error = fits.error();
  }
  EXPECT_EQ(error, c.error) << c.body;
}

const std::string k512 = std::string(510, 'P') + "\xC3\xA9";  // 512 bytes, ends inside no character
const std::string k513 = std::string(511, 'P') + "\xC3\xA9";

INSTANTIATE_TEST_SUITE_P(
    Requests, PrintRequestTable,
    testing::Values(
        Case{"width_10", request(R"("pageWidthMm":10,"pageHeightMm":297,"pages":1)"), ""},
        Case{"width_1000", request(R"("pageWidthMm":1000,"pageHeightMm":1000.0,"pages":1)"), ""},
        Case{"width_9_99", request(R"("pageWidthMm":9.99,"pageHeightMm":297,"pages":3)"),
             "PrintFailed: not a page (9.99 \u00D7 297 mm, 3 pages)"},
        Case{"width_1000_5", request(R"("pageWidthMm":1000.5,"pageHeightMm":210.5,"pages":1)"),
             "PrintFailed: not a page (1000.5 \u00D7 210.5 mm, 1 pages)"},
        Case{"height_out", request(R"("pageWidthMm":210,"pageHeightMm":0.5,"pages":1)"),
             "PrintFailed: not a page (210 \u00D7 0.5 mm, 1 pages)"},
        Case{"pages_0", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":0)"),
             "PrintFailed: not a page (210 \u00D7 297 mm, 0 pages)"},
        Case{"pages_7", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":7)"), ""},
        Case{"pages_max", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":4294967295)"), ""},
        Case{"pages_too_many", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":4294967296)"),
             std::string(kInvalid) + "invalid value: integer `4294967296`, expected u32"},
        Case{"pages_float_text", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":"7.0")"),
             std::string(kInvalid) + "invalid type: string \"7.0\", expected u32"},
        Case{"pages_float", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":7.0)"),
             std::string(kInvalid) + "invalid type: floating point `7.0`, expected u32"},
        Case{"pages_fraction", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1.5)"),
             std::string(kInvalid) + "invalid type: floating point `1.5`, expected u32"},
        Case{"pages_negative", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":-1)"),
             std::string(kInvalid) + "invalid value: integer `-1`, expected u32"},
        Case{"duplicate_pages", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"pages":2)"),
             std::string(kInvalid) + "duplicate field `pages`"},
        Case{"duplicate_printer",
             request(R"("pageWidthMm":210,"printer":"A","pageHeightMm":297,"pages":1,"printer":"B")"),
             std::string(kInvalid) + "duplicate field `printer`"},
        Case{"duplicate_request", R"({"request":{"pageWidthMm":210,"pageHeightMm":297,"pages":1},"request":{}})",
             std::string(kInvalid) + "duplicate field `request`"},
        Case{"repeated_unknown_member_ignored",
             request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"x":1,"x":2)"), ""},
        Case{"repeated_key_in_nested_value_ignored",
             request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"extra":{"pages":1,"pages":2})"), ""},
        Case{"missing_width", request(R"("pageHeightMm":297,"pages":1)"),
             std::string(kInvalid) + "missing field `pageWidthMm`"},
        Case{"missing_pages", request(R"("pageWidthMm":210,"pageHeightMm":297)"),
             std::string(kInvalid) + "missing field `pages`"},
        Case{"missing_request", R"({})", std::string(kInvalid) + "command print_native missing required key request"},
        Case{"width_text", request(R"("pageWidthMm":"210","pageHeightMm":297,"pages":1)"),
             std::string(kInvalid) + "invalid type: string \"210\", expected f64"},
        Case{"printer_null", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"printer":null)"), ""},
        Case{"printer_512_bytes",
             request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"printer":")" + k512 + "\""), ""},
        Case{"printer_513_bytes",
             request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"printer":")" + k513 + "\""),
             "PrintFailed: not a printer name"},
        Case{"printer_empty", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"printer":"")"),
             "PrintFailed: not a printer name"},
        Case{"printer_spaces_only", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"printer":" \t\u3000 ")"),
             "PrintFailed: not a printer name"},
        Case{"printer_number", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"printer":5)"),
             std::string(kInvalid) + "invalid type: integer `5`, expected a string"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(PrintRequest, KeepsThePrinterNameExactlyAsGiven) {
  auto read =
      read_print_request_body(request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"printer":" Office ")"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->printer, " Office ");
  EXPECT_TRUE(check_print_request(*read));
}

TEST(PrintRequest, AbsentPrinterMeansTheDefault) {
  auto read = read_print_request_body(request(R"("pageWidthMm":210.25,"pageHeightMm":99,"pages":2)"));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->printer);
  EXPECT_DOUBLE_EQ(read->page_width_mm, 210.25);
  EXPECT_EQ(read->pages, 2u);
}

TEST(PrintRequest, ParsedArgumentsReadTheSame) {
  auto read = read_print_request(nlohmann::json::parse(request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":3)")));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pages, 3u);
}

TEST(PrintRequest, DecimalsAreShortestWithoutExponent) {
  EXPECT_EQ(format_decimal(210), "210");
  EXPECT_EQ(format_decimal(210.5), "210.5");
  EXPECT_EQ(format_decimal(9.99), "9.99");
  EXPECT_EQ(format_decimal(1e21), "1000000000000000000000");
  EXPECT_EQ(format_decimal(0.0001), "0.0001");
}

}  // namespace
}  // namespace tq::print
