#pragma once
// The request of `print_native`, which travels in the "x-tallyquill-print" header beside the PDF
// document in the body: reading it, and checking that it describes pages a printer can take.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tq::framework {
struct CommandCall;
}

namespace tq::print {

inline constexpr std::string_view kPrintRequestHeader = "x-tallyquill-print";

struct PrintRequest {
  double page_width_mm = 0;
  double page_height_mm = 0;
  std::optional<std::string> printer;  // exactly as given; nothing means the default printer
  std::uint32_t pages = 0;             // pages in this document
  std::string job;                     // the page's id for every document of one part
  bool last = false;                   // the part's final document
  std::optional<std::string> batch;    // the page's id of the batch the part prints, if it is one
  std::uint32_t index = 0;             // the document's place in its part, from 0
  bool asks = false;                   // the user is asked how many of the part's cheques came out right
};

// Reads the request from its header: percent-decoded, then the JSON text of the request, read from
// the text itself (not from an already parsed object) so that a repeated member is refused instead
// of silently replaced. The error is the whole rejection text
// ("invalid args `request` for command `print_native`: ...").
[[nodiscard]] std::expected<PrintRequest, std::string> read_print_request(const framework::CommandCall& call);

// The same from the header's decoded text.
[[nodiscard]] std::expected<PrintRequest, std::string> read_print_request_text(std::string_view text);

// "PrintFailed: not a page (...)" or "PrintFailed: not a printer name" for a document no printer can
// take; nothing when it can be printed.
[[nodiscard]] std::expected<void, std::string> check_print_request(const PrintRequest& request);

// Whether `id` has the form of the page's ids of parts and batches: 1 to `kMaxJobIdBytes` characters of
// A-Z, a-z, 0-9, _ and -.
[[nodiscard]] bool is_job_id(std::string_view id);

// A length in its shortest decimal form without exponent: 210, 210.5, 9.99.
[[nodiscard]] std::string format_decimal(double value);

inline constexpr std::size_t kMaxPrinterNameBytes = 512;
inline constexpr std::size_t kMaxJobIdBytes = 64;

}  // namespace tq::print
