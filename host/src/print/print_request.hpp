#pragma once
// The argument of `print_native`: reading it from the page's JSON, and checking that it describes
// pages a printer can take.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tq::print {

struct PrintRequest {
  double page_width_mm = 0;
  double page_height_mm = 0;
  std::optional<std::string> printer;  // exactly as given; nothing means the default printer
  std::uint32_t pages = 0;
};

// Reads `request` from the command's raw JSON body. Reading from the text (not from an already
// parsed object) is what lets a repeated member be refused instead of silently replaced.
// The error is the whole rejection text ("invalid args `request` for command `print_native`: ...").
[[nodiscard]] std::expected<PrintRequest, std::string> read_print_request_body(std::string_view body);

// The same from parsed arguments, where repeated members can no longer be seen.
[[nodiscard]] std::expected<PrintRequest, std::string> read_print_request(const nlohmann::json& args);

// "PrintFailed: not a page (...)" or "PrintFailed: not a printer name" for a request no printer can
// take; nothing when it can be printed.
[[nodiscard]] std::expected<void, std::string> check_print_request(const PrintRequest& request);

// A length in its shortest decimal form without exponent: 210, 210.5, 9.99.
[[nodiscard]] std::string format_decimal(double value);

inline constexpr std::size_t kMaxPrinterNameBytes = 512;

}  // namespace tq::print
