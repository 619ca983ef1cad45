#pragma once
// What `save_pdf` reads from its request before any dialog is shown: the PDF's bytes, the suggested
// file name and the cheque count from their headers; and the reply it gives once the dialog is shown.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "print/request_header.hpp"

namespace tq::framework {
struct CommandCall;
}

namespace tq::print {

inline constexpr std::size_t kMaxPdfBytes = 268'435'456;  // 256 MiB
inline constexpr std::size_t kMaxFileStemBytes = 200;
inline constexpr std::uint32_t kMaxChequeCount = 100'000;

inline constexpr std::string_view kNameHeader = "x-tallyquill-name";
inline constexpr std::string_view kCountHeader = "x-tallyquill-count";

// The PDF's bytes from a raw body (the bytes themselves) or a JSON body (an array of byte values).
[[nodiscard]] std::expected<std::string, std::string> pdf_bytes_from_raw(std::string body);
[[nodiscard]] std::expected<std::string, std::string> pdf_bytes_from_json(const nlohmann::json& body);

// The save dialog's default file name made from the page's suggestion.
[[nodiscard]] std::expected<std::string, std::string> pdf_file_name(std::string_view suggested);

// The number of cheques in the PDF, from the count header's decoded value.
[[nodiscard]] std::expected<std::uint32_t, std::string> read_cheque_count(std::string_view text);

// Everything `save_pdf` needs once the request is known to be good.
struct SavePdfRequest {
  std::string bytes;
  std::string file_name;
  std::uint32_t cheque_count = 0;
};

// Runs the checks in the order the command reports them. A call with JSON arguments sent JSON.
[[nodiscard]] std::expected<SavePdfRequest, std::string> read_save_pdf_request(framework::CommandCall call);

struct SavePdfReply {
  bool saved = false;
  std::string path;                    // saved: the file's path for display
  std::string reason;                  // not saved: "cancelled" or "io"
  std::optional<std::string> message;  // "io": what failed
};

[[nodiscard]] SavePdfReply saved_reply(std::string path);
[[nodiscard]] SavePdfReply cancelled_reply();
[[nodiscard]] SavePdfReply io_failure_reply(std::string message);
[[nodiscard]] nlohmann::json to_json(const SavePdfReply& reply);

}  // namespace tq::print
