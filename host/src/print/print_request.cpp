/*
 * Turns the header of a print call into a PrintRequest or one complete error text. The text is
 * checked for nesting, then parsed while a callback watches the keys, because the finished object
 * no longer shows a repeated one; then the members are read in turn. The small readers return only
 * a detail, and their callers put the argument and command names before it once. Ranges and the
 * printer name are judged separately, by check_print_request on the filled struct.
 */
#include "print/print_request.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "framework/command.hpp"
#include "framework/command_channel.hpp"
#include "print/request_header.hpp"
#include "print/unicode_text.hpp"

namespace tq::print {
namespace {

using nlohmann::json;

constexpr std::string_view kCommand = "print_native";
constexpr std::string_view kArgument = "request";

std::string argument_error(std::string_view detail) { return framework::invalid_args(kArgument, kCommand, detail); }

// Keeps a whole float from looking like an integer in the error: format_decimal gives "3" for 3.0,
// which becomes "3.0" here.
std::string float_text(double value) {
  std::string text = format_decimal(value);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

// How an unexpected JSON value is named in a reading error.
std::string unexpected(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string:
      // dump() adds the quotes and escapes; it throws on malformed UTF-8, which the parser has
      // already refused.
      return "string " + value.dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + unexpected(value) + ", expected " + std::string(expected);
}

// Takes integers too, so 210 and 210.5 both pass; the range is left to check_print_request.
std::expected<double, std::string> read_length(const json& value) {
  if (!value.is_number()) return std::unexpected(invalid_type(value, "f64"));
  return value.get<double>();
}

// Whole numbers only: 3.0 is stored as a float and refused as a wrong type. Zero passes, since an
// index starts at 0; check_print_request refuses it for the pages.
std::expected<std::uint32_t, std::string> read_page_count(const json& value) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  // Asked before is_number_integer, which is true for unsigned values as well. 4294967296, one
  // above the limit, is parsed as unsigned and refused here.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > kMax) return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected u32");
    return static_cast<std::uint32_t>(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    // From parsed text only numbers with a minus sign get here: -1 is refused, -0 counts as 0. The
    // sign is tested before the cast, which would turn -1 into a huge value.
    if (n >= 0 && static_cast<std::uint64_t>(n) <= kMax) return static_cast<std::uint32_t>(n);
    return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected u32");
  }
  return std::unexpected(invalid_type(value, "u32"));
}

std::expected<std::optional<std::string>, std::string> read_printer(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

// The page's id of a part: it names the part's job in what the host keeps between documents.
std::expected<std::string, std::string> read_job_id(const json& value) {
  constexpr std::string_view kExpected = "1 to 64 characters of A-Z, a-z, 0-9, _ and -";
  if (!value.is_string()) return std::unexpected(invalid_type(value, kExpected));
  const auto& id = value.get_ref<const std::string&>();
  if (!is_job_id(id))
    return std::unexpected("invalid value: " + unexpected(value) + ", expected " + std::string(kExpected));
  return id;
}

std::expected<bool, std::string> read_flag(const json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

// The members of the request object, in the order the request declares them.
constexpr std::string_view kWidth = "pageWidthMm";
constexpr std::string_view kHeight = "pageHeightMm";
constexpr std::string_view kPrinter = "printer";
constexpr std::string_view kPages = "pages";
constexpr std::string_view kJob = "job";
constexpr std::string_view kLast = "last";
constexpr std::string_view kBatch = "batch";
constexpr std::string_view kIndex = "index";
constexpr std::string_view kAsks = "asks";

// Must name each member read_members reads: a repeat of a key not listed here goes unreported, and
// the parser keeps the last value.
bool is_request_member(std::string_view key) {
  return key == kWidth || key == kHeight || key == kPrinter || key == kPages || key == kJob || key == kLast ||
         key == kBatch || key == kIndex || key == kAsks;
}

// A member the request must have, read by `read`; the error is the whole rejection text.
template <typename Read>
auto read_required(const json& request, std::string_view key, Read read) -> decltype(read(request)) {
  auto found = request.find(key);
  if (found == request.end()) return std::unexpected(argument_error("missing field `" + std::string(key) + "`"));
  auto value = read(*found);
  // The reader gives just the detail; the prefix is added here, so callers pass this error on
  // unchanged.
  if (!value) return std::unexpected(argument_error(value.error()));
  return value;
}

// Reads the members in the order the request declares them, so the first wrong one is reported.
std::expected<PrintRequest, std::string> read_members(const json& request, std::optional<std::string> repeated) {
  // Without this check a request such as [] would be reported as lacking pageWidthMm.
  if (!request.is_object()) return std::unexpected(argument_error(invalid_type(request, "struct PrintRequest")));
  if (repeated) return std::unexpected(argument_error("duplicate field `" + *repeated + "`"));

  auto width = read_required(request, kWidth, read_length);
  if (!width) return std::unexpected(width.error());
  auto height = read_required(request, kHeight, read_length);
  if (!height) return std::unexpected(height.error());
  std::optional<std::string> printer;
  if (auto found = request.find(kPrinter); found != request.end()) {
    auto named = read_printer(*found);
    if (!named) return std::unexpected(argument_error(named.error()));
    printer = std::move(*named);
  }
  auto pages = read_required(request, kPages, read_page_count);
  if (!pages) return std::unexpected(pages.error());
  auto job = read_required(request, kJob, read_job_id);
  if (!job) return std::unexpected(job.error());
  auto last = read_required(request, kLast, read_flag);
  if (!last) return std::unexpected(last.error());
  // Absent or null for a print that is not a batch's; otherwise an id of the same form as the job's.
  std::optional<std::string> batch;
  if (auto found = request.find(kBatch); found != request.end() && !found->is_null()) {
    auto id = read_job_id(*found);
    if (!id) return std::unexpected(argument_error(id.error()));
    batch = std::move(*id);
  }
  auto index = read_required(request, kIndex, read_page_count);
  if (!index) return std::unexpected(index.error());
  // Absent: nobody is asked about the part (the alignment test's page).
  bool asks = false;
  if (auto found = request.find(kAsks); found != request.end()) {
    auto flag = read_flag(*found);
    if (!flag) return std::unexpected(argument_error(flag.error()));
    asks = *flag;
  }
  // Filled by position, in the order PrintRequest declares its fields; two lengths, two counts and
  // two flags share a type, so a swap would still compile.
  return PrintRequest{*width, *height, std::move(printer), *pages, std::move(*job), *last, std::move(batch), *index, asks};
}

// Watches the parser for a member of the request object that appears twice. Keys of other objects
// (values nested in members the request does not name) do not matter here.
class RepeatedMemberWatch {
 public:
  bool on_event(int depth, json::parse_event_t event, json& parsed) {
    // Depth 1 means the keys of the outermost object. For {"pages":1,"pages":2} the second insert
    // fails and the name is kept; later repeats do not replace it.
    if (event == json::parse_event_t::key && depth == 1) {
      auto key = parsed.get<std::string>();
      if (is_request_member(key) && !seen_.insert(key).second && !repeated_) repeated_ = std::move(key);
    }
    // False would make the parser drop the value from the result.
    return true;
  }

  [[nodiscard]] const std::optional<std::string>& repeated() const { return repeated_; }

 private:
  std::set<std::string, std::less<>> seen_;
  std::optional<std::string> repeated_;
};

}  // namespace

std::string format_decimal(double value) {
  // Room for any finite double in fixed form: the largest has 309 digits and the smallest need
  // fewer than 400 characters, so none of them reaches the six-decimal fallback.
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

std::expected<PrintRequest, std::string> read_print_request_text(std::string_view text) {
  // Parsing recurses once per level: the channel's own depth rule keeps a hostile header from the stack.
  if (framework::json_nests_too_deep(text)) return std::unexpected(argument_error("the request is nested too deeply"));
  RepeatedMemberWatch watch;
  // The lambda refers to the watch outside the parser, so its findings can be read afterwards.
  // Without exceptions, bad JSON comes back as a discarded value, which is tested before the
  // members are read.
  json request = json::parse(
      text, [&](int depth, json::parse_event_t event, json& parsed) { return watch.on_event(depth, event, parsed); },
      /*allow_exceptions=*/false);
  if (request.is_discarded()) return std::unexpected(argument_error("the request is not valid JSON"));
  return read_members(request, watch.repeated());
}

std::expected<PrintRequest, std::string> read_print_request(const framework::CommandCall& call) {
  auto text = required_header(call, kPrintRequestHeader);
  if (!text) return std::unexpected(argument_error(text.error()));
  return read_print_request_text(*text);
}

bool is_job_id(std::string_view id) {
  auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  // all_of is true for an empty range, so emptiness is tested separately. Bytes of non-ASCII
  // letters match no range, so an accepted id has as many characters as bytes.
  return !id.empty() && id.size() <= kMaxJobIdBytes && std::ranges::all_of(id, allowed);
}

std::expected<void, std::string> check_print_request(const PrintRequest& request) {
  // Both ends count: 10 and 1000 mm pass, 9.99 does not, nor do NaN and infinity. A 210 by 297
  // request with 0 pages gives "PrintFailed: not a page (210 × 297 mm, 0 pages)".
  auto in_range = [](double mm) { return std::isfinite(mm) && mm >= 10.0 && mm <= 1000.0; };
  if (!in_range(request.page_width_mm) || !in_range(request.page_height_mm) || request.pages == 0) {
    return std::unexpected("PrintFailed: not a page (" + format_decimal(request.page_width_mm) + " \u00D7 " +
                           format_decimal(request.page_height_mm) + " mm, " + std::to_string(request.pages) +
                           " pages)");
  }
  if (request.printer) {
    const std::string& name = *request.printer;
    // The limit counts bytes, not characters: 256 two-byte letters just fit.
    if (name.size() > kMaxPrinterNameBytes || !is_valid_utf8(name) || is_blank(name))
      return std::unexpected("PrintFailed: not a printer name");
  }
  return {};
}

}  // namespace tq::print
