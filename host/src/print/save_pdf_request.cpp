/*
 * Turns a save request into checked values and builds the replies. read_save_pdf_request drives
 * the rest: the body goes through one of two byte readers that share the signature check, then the
 * name header becomes a file name and the count header a number. The first step that fails ends
 * the run with its text, so later headers are not looked at. No state is kept between calls.
 */
#include "print/save_pdf_request.hpp"

#include <charconv>
#include <vector>

#include "framework/command.hpp"
#include "framework/command_channel.hpp"
#include "print/unicode_text.hpp"

namespace tq::print {
namespace {

using nlohmann::json;

constexpr std::string_view kNotBytes = "the body must be the PDF's bytes";
constexpr std::string_view kNotByteArray = "the body is not a byte array";

bool is_forbidden_in_file_name(char32_t c) {
  switch (c) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|':
      return true;
    default:
      return false;
  }
}

// Tab and line feed fall in the first range, so pdf_file_name turns them into spaces like the
// other controls.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool ends_with_pdf(std::string_view text) {
  if (text.size() < 4) return false;
  std::string_view tail = text.substr(text.size() - 4);
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return tail[0] == '.' && lower(tail[1]) == 'p' && lower(tail[2]) == 'd' && lower(tail[3]) == 'f';
}

std::expected<std::string, std::string> check_pdf_signature(std::string bytes) {
  if (!bytes.starts_with("%PDF-")) return std::unexpected("the body is not a PDF");
  return bytes;
}

// A JSON body parses to arguments; a JSON `null` parses to nothing and still is JSON, not bytes.
bool sent_json(const framework::CommandCall& call) {
  if (!call.args.is_null()) return true;
  const auto type = call.header("content-type");
  return type && framework::is_json_content_type(*type);
}

}  // namespace

std::expected<std::string, std::string> pdf_bytes_from_raw(std::string body) {
  if (body.size() > kMaxPdfBytes) return std::unexpected("the PDF is too large");
  return check_pdf_signature(std::move(body));
}

std::expected<std::string, std::string> pdf_bytes_from_json(const json& body) {
  // One element becomes one byte, so the element count is held to the byte limit before anything
  // is reserved.
  if (!body.is_array() || body.size() > kMaxPdfBytes) return std::unexpected(std::string(kNotBytes));
  std::string bytes;
  bytes.reserve(body.size());
  for (const json& element : body) {
    // A positive integer without fraction or exponent is the only "unsigned" number the parser makes.
    if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255)
      return std::unexpected(std::string(kNotByteArray));
    // The check above leaves 0 to 255, so the cast keeps the bits: 200 is stored as 0xC8 even
    // where char is signed.
    bytes.push_back(static_cast<char>(element.get<std::uint64_t>()));
  }
  return check_pdf_signature(std::move(bytes));
}

// Splits off the extension, cleans the stem and joins them again: " Cheques: May/June.PDF "
// becomes "Cheques- May-June.PDF", the suffix keeping its own case.
std::expected<std::string, std::string> pdf_file_name(std::string_view suggested) {
  std::string_view text = trim_white_space(suggested);
  std::string extension = ".pdf";
  if (ends_with_pdf(text)) {
    extension = std::string(text.substr(text.size() - 4));
    text.remove_suffix(4);
  }

  // Replace what no file name may hold, then fold every run of white space into one space.
  std::string cleaned;
  // White space is only noted and gets written when the next piece arrives, so the cleaned text
  // neither starts nor ends with a space.
  bool pending_space = false;
  bool any_piece = false;
  while (!text.empty()) {
    auto c = decode_utf8(text);
    std::string_view piece = text.substr(0, c ? c->length : 1);
    char32_t code = c ? c->code : 0xFFFD;
    // Must run before the replacements below, which make the piece one byte long: U+0085 takes two
    // bytes in the source, and both have to go.
    text.remove_prefix(piece.size());
    if (is_forbidden_in_file_name(code)) {
      piece = "-";
      code = U'-';
    } else if (is_control(code)) {
      piece = " ";
      code = U' ';
    }
    if (is_white_space(code)) {
      if (any_piece) pending_space = true;
      continue;
    }
    if (pending_space) cleaned.push_back(' ');
    pending_space = false;
    cleaned.append(piece);
    any_piece = true;
  }

  std::string_view stem = cleaned;
  while (stem.starts_with('.')) stem.remove_prefix(1);
  // The limit leaves out the four-byte extension, so a name has at most 204 bytes. The cut can
  // fall right after a space, which is why trimming comes after it.
  stem = cut_at_char_boundary(stem, kMaxFileStemBytes);
  stem = trim_trailing_white_space(stem);  // only trailing: a space the removed dots uncover stays
  // Suggestions such as ".pdf" or "..." end here, as nothing is left once suffix and leading dots
  // are gone.
  if (stem.empty()) return std::unexpected("the suggested file name is empty");
  return std::string(stem) + extension;
}

std::expected<std::uint32_t, std::string> read_cheque_count(std::string_view text) {
  std::string_view digits = trim_white_space(text);
  // from_chars accepts no plus sign, so a single one is dropped first; "++5" still fails.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint32_t count = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // The number must fill the whole text, so "12a" fails although 12 was read. 4294967296 overflows
  // 32 bits and gets this error, not the range error below.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
      !(digits.front() >= '0' && digits.front() <= '9'))
    return std::unexpected("the cheque count is not a number");
  if (count < 1 || count > kMaxChequeCount)
    return std::unexpected("cannot export " + std::to_string(count) + " cheques");
  return count;
}

std::expected<SavePdfRequest, std::string> read_save_pdf_request(framework::CommandCall call) {
  // Only the body is moved out of the call, so the headers can still be read from it below.
  auto bytes = sent_json(call) ? pdf_bytes_from_json(call.args) : pdf_bytes_from_raw(std::move(call.body));
  if (!bytes) return std::unexpected(bytes.error());

  auto suggested = required_header(call, kNameHeader);
  if (!suggested) return std::unexpected(suggested.error());
  auto file_name = pdf_file_name(*suggested);
  if (!file_name) return std::unexpected(file_name.error());

  auto count_text = required_header(call, kCountHeader);
  if (!count_text) return std::unexpected(count_text.error());
  auto count = read_cheque_count(*count_text);
  if (!count) return std::unexpected(count.error());

  return SavePdfRequest{std::move(*bytes), std::move(*file_name), *count};
}

SavePdfReply saved_reply(std::string path) { return SavePdfReply{true, std::move(path), {}, std::nullopt}; }
SavePdfReply cancelled_reply() { return SavePdfReply{false, {}, "cancelled", std::nullopt}; }
SavePdfReply io_failure_reply(std::string message) { return SavePdfReply{false, {}, "io", std::move(message)}; }

json to_json(const SavePdfReply& reply) {
  if (reply.saved) return json{{"saved", true}, {"path", reply.path}};
  // A cancelled reply carries "message" as null, so both kinds of unsaved reply have the same
  // keys.
  return json{{"saved", false}, {"reason", reply.reason}, {"message", reply.message ? json(*reply.message) : json()}};
}

}  // namespace tq::print
