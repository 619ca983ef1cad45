/*
 * Exercises how a print request is read from JSON text or from a command's header, then checked. A
 * table of cases sends request text through the reader and, if that succeeds, through the separate
 * check, comparing the exact error text. Reader errors carry a common prefix naming the argument
 * and command, while the check's errors begin with `PrintFailed: `, so an expected message also
 * shows which stage must refuse. Further tests cover what the table cannot: the values kept after
 * reading, the percent-encoded header path, and the way decimals are written.
 */
#include "print/print_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "framework/command.hpp"

namespace tq::print {
namespace {

// Put before reader and header errors, but not before those of the check. It is a plain pointer,
// so the table wraps it in std::string before adding a literal, as two character pointers cannot
// be added.
constexpr const char* kInvalid = "invalid args `request` for command `print_native`: ";

// Filled by position in the table, so the order of the members matters. `name` becomes part of the
// test's name and `error` is compared as a whole message, not as a fragment.
struct Case {
  const char* name;
  std::string text;   // the request as the page wrote it, before percent-encoding
  std::string error;  // empty: accepted
};

// GoogleTest finds this overload through the namespace of Case and uses it to print the parameter.
// Without it the struct would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A request with the members every case needs besides the ones it is about.
std::string request(const std::string& members, const std::string& part = R"("job":"part-1","last":true,"index":0)") {
  // The comma is put in unconditionally, so neither argument may be empty or bring its own comma
  // at the join. With members `"pages":1` the result is
  // {"pages":1,"job":"part-1","last":true,"index":0}. A member given here that `part` also holds
  // appears twice in the text: `duplicate_last` gets its second `last` that way.
  return "{" + members + "," + part + "}";
}

// Holds no state. Its name ties the test body to the table below, and GoogleTest by default
// reports a parameterised suite that is never instantiated as a failure.
class PrintRequestTable : public testing::TestWithParam<Case> {};

TEST_P(PrintRequestTable, ReadsAndChecks) {
  const Case& c = GetParam();
  // Takes the plain JSON text, so percent-decoding plays no part in these cases.
  auto read = read_print_request_text(c.text);
  std::string error;
  if (!read) {
    // A failed read leaves no request to check, so the first failing stage alone supplies the
    // message. When both stages succeed the string stays empty, which is how the table marks an
    // accepted request.
    error = read.error();
  } else if (auto fits = check_print_request(*read); !fits) {
    error = fits.error();
  }
  EXPECT_EQ(error, c.error) << c.text;
}

// The pair shows that the printer name limit counts bytes, not characters. The last character
// takes two bytes in UTF-8, so 510 + 2 = 512 is accepted, while 511 + 2 = 513 is refused although
// that name has only 512 characters.
const std::string k512 = std::string(510, 'P') + "\xC3\xA9";  // 512 bytes, ends inside no character
const std::string k513 = std::string(511, 'P') + "\xC3\xA9";

// Some rows also fix which error wins. `missing_job` lacks `index` too, yet `job` must be
// reported; `job_65` lacks `index`, yet the bad value must be reported before the missing field.
// Limits are tried on both sides: width 10 passes and 9.99 fails, pages 4294967295 passes and
// 4294967296 no longer fits 32 bits. In `job_64`, 62 letters plus `-_` make exactly 64 characters.
// Names given by the closing lambda must be unique and use only letters, digits and underscores,
// or GoogleTest rejects them.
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
        Case{"duplicate_last", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"last":false)"),
             std::string(kInvalid) + "duplicate field `last`"},
        Case{"repeated_unknown_member_ignored",
             request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"x":1,"x":2)"), ""},
        Case{"repeated_key_in_nested_value_ignored",
             request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"extra":{"pages":1,"pages":2})"), ""},
        Case{"missing_width", request(R"("pageHeightMm":297,"pages":1)"),
             std::string(kInvalid) + "missing field `pageWidthMm`"},
        Case{"missing_pages", request(R"("pageWidthMm":210,"pageHeightMm":297)"),
             std::string(kInvalid) + "missing field `pages`"},
        Case{"not_an_object", R"([210,297])", std::string(kInvalid) + "invalid type: sequence, expected struct PrintRequest"},
        Case{"not_json", R"({"pageWidthMm":210,)", std::string(kInvalid) + "the request is not valid JSON"},
        Case{"nested_too_deep", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"x":)" +
                                        std::string(200, '[') + std::string(200, ']')),
             std::string(kInvalid) + "the request is nested too deeply"},
        Case{"missing_job", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", R"("last":true)"),
             std::string(kInvalid) + "missing field `job`"},
        Case{"missing_last", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", R"("job":"a")"),
             std::string(kInvalid) + "missing field `last`"},
        Case{"last_text", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", R"("job":"a","last":"true")"),
             std::string(kInvalid) + "invalid type: string \"true\", expected a boolean"},
        Case{"job_64", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)",
                               R"("job":")" + std::string(62, 'a') + R"(-_","last":false,"index":3)"),
             ""},
        Case{"job_65", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)",
                               R"("job":")" + std::string(65, 'a') + R"(","last":false)"),
             std::string(kInvalid) + "invalid value: string \"" + std::string(65, 'a') +
                 "\", expected 1 to 64 characters of A-Z, a-z, 0-9, _ and -"},
        Case{"job_empty", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", R"("job":"","last":false)"),
             std::string(kInvalid) + "invalid value: string \"\", expected 1 to 64 characters of A-Z, a-z, 0-9, _ and -"},
        Case{"job_with_a_slash", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", R"("job":"a/b","last":false)"),
             std::string(kInvalid) + "invalid value: string \"a/b\", expected 1 to 64 characters of A-Z, a-z, 0-9, _ and -"},
        Case{"job_arabic_digits", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", "\"job\":\"\u0661\",\"last\":false"),
             std::string(kInvalid) + "invalid value: string \"\u0661\", expected 1 to 64 characters of A-Z, a-z, 0-9, _ and -"},
        Case{"job_number", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", R"("job":7,"last":false)"),
             std::string(kInvalid) + "invalid type: integer `7`, expected 1 to 64 characters of A-Z, a-z, 0-9, _ and -"},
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
             std::string(kInvalid) + "invalid type: integer `5`, expected a string"},
        Case{"missing_index", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", R"("job":"a","last":true)"),
             std::string(kInvalid) + "missing field `index`"},
        Case{"index_negative", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)", R"("job":"a","last":true,"index":-1)"),
             std::string(kInvalid) + "invalid value: integer `-1`, expected u32"},
        Case{"asks_text", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"asks":"yes")"),
             std::string(kInvalid) + "invalid type: string \"yes\", expected a boolean"},
        Case{"batch_null", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"batch":null)"), ""},
        Case{"batch_with_a_slash", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"batch":"../b")"),
             std::string(kInvalid) + "invalid value: string \"../b\", expected 1 to 64 characters of A-Z, a-z, 0-9, _ and -"},
        Case{"batch_twice", request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"batch":"a","batch":"b")"),
             std::string(kInvalid) + "duplicate field `batch`"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The table compares errors only, so a reader that accepted a request but stored wrong values
// would pass it. This test looks at the stored values.
TEST(PrintRequest, KeepsWhatItRead) {
  auto read = read_print_request_text(
      request(R"("pageWidthMm":210.25,"pageHeightMm":99,"pages":2,"printer":" Office ")",
              R"("job":"p-7_x","last":false,"index":4,"asks":true)"));
  // Must end the test on failure, since the lines after it dereference the result.
  ASSERT_TRUE(read);
  // The surrounding spaces are kept as sent, so reading does not trim the name, and the check
  // further down accepts it like this. Only a name that is blank throughout is refused, as the
  // table shows.
  EXPECT_EQ(read->printer, " Office ");
  EXPECT_DOUBLE_EQ(read->page_width_mm, 210.25);
  EXPECT_EQ(read->pages, 2u);
  EXPECT_EQ(read->job, "p-7_x");
  EXPECT_FALSE(read->last);
  // An absent `batch` reads as no value rather than as an error, like the `null` accepted in the
  // table.
  EXPECT_FALSE(read->batch);
  EXPECT_EQ(read->index, 4u);
  EXPECT_TRUE(read->asks);
  EXPECT_TRUE(check_print_request(*read));

  // Leaves out the optional `printer`, `batch` and `asks`; `job`, `last` and `index` come from the
  // helper's default part.
  auto default_printer = read_print_request_text(request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1)"));
  ASSERT_TRUE(default_printer);
  EXPECT_FALSE(default_printer->printer);
  EXPECT_TRUE(default_printer->last);
  EXPECT_FALSE(default_printer->asks) << "nobody is asked unless the request says so";

  // The batch id is 36 characters of hex digits and hyphens, so it fits the same 1 to 64 character
  // rule as `job`.
  auto of_a_batch = read_print_request_text(
      request(R"("pageWidthMm":210,"pageHeightMm":297,"pages":1,"batch":"0b5e9c1e-2d4f-4c3a-9a1b-7f00aa11bb22")"));
  ASSERT_TRUE(of_a_batch);
  EXPECT_EQ(of_a_batch->batch, "0b5e9c1e-2d4f-4c3a-9a1b-7f00aa11bb22");
}

// The request travels percent-encoded in its header, as encodeURIComponent writes it.
TEST(PrintRequest, FromItsHeader) {
  // An empty optional adds no header at all, which is different from a header with empty text. The
  // argument is taken by value, so moving out of it leaves the caller's table of refused headers
  // untouched.
  auto call_with = [](std::optional<std::string> header) {
    framework::CommandCall call;
    call.name = "print_native";
    if (header) call.headers.push_back({"x-tallyquill-print", std::move(*header)});
    return call;
  };
  // Each Arabic letter arrives as two escaped bytes, for example %D8%B7 for U+0637, so the escapes
  // must be decoded to bytes first and the bytes then read as UTF-8. The two literals join into
  // one string, in which %20 is followed by a plain `1`.
  auto read = read_print_request(call_with(
      "%7B%22pageWidthMm%22%3A210%2C%22pageHeightMm%22%3A297%2C%22printer%22%3A%22%D8%B7%D8%A7%D8%A8%D8%B9%D8%A9%20"
      "1%22%2C%22pages%22%3A3%2C%22job%22%3A%22a1%22%2C%22last%22%3Atrue%2C%22index%22%3A2%7D"));
  // The streamed message is evaluated only when the assertion fails, so error() is not called on a
  // result that holds a value.
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->printer, "\u0637\u0627\u0628\u0639\u0629 1");
  EXPECT_EQ(read->pages, 3u);

  // Each row breaks a different step: no header; an escape cut off after one digit; `G`, which is
  // no hex digit; well-formed escapes whose bytes C3 28 are not UTF-8, as C3 needs a following
  // byte from 80 to BF; and raw bytes outside ASCII, which get a message of their own instead of
  // the encoding one.
  const std::pair<std::optional<std::string>, std::string> refused[] = {
      {std::nullopt, "missing header x-tallyquill-print"},
      {"%7B%2", "header x-tallyquill-print is not valid URI-encoded UTF-8"},
      {"%7B%G1%7D", "header x-tallyquill-print is not valid URI-encoded UTF-8"},
      {"%C3%28", "header x-tallyquill-print is not valid URI-encoded UTF-8"},
      {"{\"job\":\"\xC3\xA9\"}", "header x-tallyquill-print is not ASCII"},
  };
  for (const auto& [header, detail] : refused) {
    auto failed = read_print_request(call_with(header));
    // A header that is wrongly accepted ends the whole test here, so the rows after it are not
    // tried; `detail` names the row that failed.
    ASSERT_FALSE(failed) << detail;
    EXPECT_EQ(failed.error(), kInvalid + detail);
  }
}

// Whole numbers carry no `.0`, and the page sizes in the table's messages have the same look, such
// as `9.99` and `297`. The values 1e21 and 0.0001 are ones that common shortest formatting may
// turn into exponent form; here 1e21 must come out as a 1 followed by 21 zeros.
TEST(PrintRequest, DecimalsAreShortestWithoutExponent) {
  EXPECT_EQ(format_decimal(210), "210");
  EXPECT_EQ(format_decimal(210.5), "210.5");
  EXPECT_EQ(format_decimal(9.99), "9.99");
  EXPECT_EQ(format_decimal(1e21), "1000000000000000000000");
  EXPECT_EQ(format_decimal(0.0001), "0.0001");
}

}  // namespace
}  // namespace tq::print
