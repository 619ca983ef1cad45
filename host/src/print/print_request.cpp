#include "print/print_request.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "framework/command.hpp"
#include "print/unicode_text.hpp"

namespace tq::print {
namespace {

using nlohmann::json;

constexpr std::string_view kCommand = "print_native";
constexpr std::string_view kArgument = "request";

std::string argument_error(std::string_view detail) { return framework::invalid_args(kArgument, kCommand, detail); }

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

std::expected<double, std::string> read_length(const json& value) {
  if (!value.is_number()) return std::unexpected(invalid_type(value, "f64"));
  return value.get<double>();
}

std::expected<std::uint32_t, std::string> read_page_count(const json& value) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > kMax) return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected u32");
    return static_cast<std::uint32_t>(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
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

// The members of the request object, in the order the request declares them.
constexpr std::string_view kWidth = "pageWidthMm";
constexpr std::string_view kHeight = "pageHeightMm";
constexpr std::string_view kPrinter = "printer";
constexpr std::string_view kPages = "pages";

bool is_request_member(std::string_view key) {
  return key == kWidth || key == kHeight || key == kPrinter || key == kPages;
}

std::expected<PrintRequest, std::string> read_members(const json& args, std::optional<std::string> repeated) {
  if (!args.is_object()) return std::unexpected(argument_error(invalid_type(args, "a map")));
  auto found = args.find(kArgument);
  if (found == args.end()) return std::unexpected(argument_error(framework::missing_key(kCommand, kArgument)));
  const json& request = *found;
  if (!request.is_object()) return std::unexpected(argument_error(invalid_type(request, "struct PrintRequest")));
  if (repeated) return std::unexpected(argument_error("duplicate field `" + *repeated + "`"));

  PrintRequest out;
  auto member = [&](std::string_view key) -> const json* {
    auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
  };
  auto missing = [](std::string_view key) { return argument_error("missing field `" + std::string(key) + "`"); };

  const json* width = member(kWidth);
  if (!width) return std::unexpected(missing(kWidth));
  auto w = read_length(*width);
  if (!w) return std::unexpected(argument_error(w.error()));
  out.page_width_mm = *w;

  const json* height = member(kHeight);
  if (!height) return std::unexpected(missing(kHeight));
  auto h = read_length(*height);
  if (!h) return std::unexpected(argument_error(h.error()));
  out.page_height_mm = *h;

  if (const json* printer = member(kPrinter)) {
    auto p = read_printer(*printer);
    if (!p) return std::unexpected(argument_error(p.error()));
    out.printer = std::move(*p);
  }

  const json* pages = member(kPages);
  if (!pages) return std::unexpected(missing(kPages));
  auto n = read_page_count(*pages);
  if (!n) return std::unexpected(argument_error(n.error()));
  out.pages = *n;
  return out;
}

// Watches the parser for a member that appears twice: in the argument object ("request") or in the
// request object itself (one of its four members). Keys of other objects do not matter here.
class RepeatedMemberWatch {
 public:
  bool on_event(int /*depth*/, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        frames_.push_back(start_frame(true));
        break;
      case json::parse_event_t::array_start:
        frames_.push_back(start_frame(false));
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!frames_.empty()) frames_.pop_back();
        break;
      case json::parse_event_t::key:
        on_key(parsed.get<std::string>());
        break;
      case json::parse_event_t::value:
        break;
    }
    return true;
  }

  [[nodiscard]] const std::optional<std::string>& repeated() const { return repeated_; }

 private:
  enum class Role { arguments, request, other };
  struct Frame {
    Role role;
    std::string last_key;
    std::set<std::string, std::less<>> keys;
  };

  Frame start_frame(bool is_object) const {
    Role role = Role::other;
    if (is_object && frames_.empty()) role = Role::arguments;
    if (is_object && frames_.size() == 1 && frames_[0].role == Role::arguments && frames_[0].last_key == kArgument)
      role = Role::request;
    return Frame{role, {}, {}};
  }

  void on_key(std::string key) {
    if (frames_.empty()) return;
    Frame& frame = frames_.back();
    const bool watched =
        (frame.role == Role::arguments && key == kArgument) || (frame.role == Role::request && is_request_member(key));
    if (watched && !frame.keys.insert(key).second && !repeated_) repeated_ = key;
    frame.last_key = std::move(key);
  }

  std::vector<Frame> frames_;
  std::optional<std::string> repeated_;
};

}  // namespace

std::string format_decimal(double value) {
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

std::expected<PrintRequest, std::string> read_print_request_body(std::string_view body) {
  RepeatedMemberWatch watch;
  json args = json::parse(
      body, [&](int depth, json::parse_event_t event, json& parsed) { return watch.on_event(depth, event, parsed); },
      /*allow_exceptions=*/false);
  if (args.is_discarded()) return std::unexpected(argument_error("the arguments are not valid JSON"));
  return read_members(args, watch.repeated());
}

std::expected<PrintRequest, std::string> read_print_request(const json& args) {
  return read_members(args, std::nullopt);
}

std::expected<void, std::string> check_print_request(const PrintRequest& request) {
  auto in_range = [](double mm) { return std::isfinite(mm) && mm >= 10.0 && mm <= 1000.0; };
  if (!in_range(request.page_width_mm) || !in_range(request.page_height_mm) || request.pages == 0) {
    return std::unexpected("PrintFailed: not a page (" + format_decimal(request.page_width_mm) + " \u00D7 " +
                           format_decimal(request.page_height_mm) + " mm, " + std::to_string(request.pages) +
                           " pages)");
  }
  if (request.printer) {
    const std::string& name = *request.printer;
    if (name.size() > kMaxPrinterNameBytes || !is_valid_utf8(name) || is_blank(name))
      return std::unexpected("PrintFailed: not a printer name");
  }
  return {};
}

}  // namespace tq::print
