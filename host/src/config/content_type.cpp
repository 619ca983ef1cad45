/*
 * Picks a content type from what the body starts with, falling back to the extension of the
 * requested path. content_type_for drives both steps: it asks the signature tests first, which run
 * in order and stop at the first match, and goes to the extension table when they give no answer.
 * The signatures are exact byte strings, while HTML tags and extensions are matched without regard
 * to ASCII letter case.
 */
#include "config/content_type.hpp"

#include <array>
#include <string>

#include "config/asset_text.hpp"

namespace tq::config {
namespace {

bool starts_with_bytes(std::string_view body, std::string_view magic, std::size_t at = 0) noexcept {
  // The size test must come first: substr throws when at lies past the end, which would end the
  // program under noexcept.
  return body.size() >= at + magic.size() && body.substr(at, magic.size()) == magic;
}

// Only text is lowered, so a prefix with a capital letter could never match.
bool iequals_prefix(std::string_view text, std::string_view lower_prefix) noexcept {
  if (text.size() < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i)
    if (ascii_lower(text[i]) != lower_prefix[i]) return false;
  return true;
}

// Text that opens as an HTML document: an optional byte-order mark and white space, then one of
// the tags a document starts with, followed by white space or ">".
bool looks_like_html(std::string_view body) noexcept {
  if (starts_with_bytes(body, "\xEF\xBB\xBF")) body.remove_prefix(3);
  while (!body.empty() && ascii_space(body.front())) body.remove_prefix(1);
  if (body.starts_with("<!--")) return true;
  static constexpr std::array<std::string_view, 6> kOpeners = {"<!doctype html", "<html", "<head", "<body", "<script",
                                                               "<title"};
  for (const auto opener : kOpeners) {
    if (!iequals_prefix(body, opener)) continue;
    // A body that ends right after the opener is not taken as HTML; otherwise the next byte
    // decides, so "<head>" passes and "<header>" does not.
    if (body.size() == opener.size()) return false;
    const char next = body[opener.size()];
    if (next == '>' || ascii_space(next)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view body) noexcept {
  using namespace std::string_view_literals;
  // The sv suffix keeps the leading zero byte; as a plain C string this signature would be empty
  // and match every body.
  if (starts_with_bytes(body, "\0asm"sv)) return "application/wasm";
  if (starts_with_bytes(body, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
  if (starts_with_bytes(body, "\0\1\0\0\0"sv) || starts_with_bytes(body, "OTTO"sv)) return "application/font-sfnt";
  if (starts_with_bytes(body, "wOFF"sv)) return "font/woff";
  if (starts_with_bytes(body, "wOF2"sv)) return "font/woff2";
  if (starts_with_bytes(body, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with_bytes(body, "GIF87a"sv) || starts_with_bytes(body, "GIF89a"sv)) return "image/gif";
  // RIFF wraps other formats too, so the name at offset 8, after the four length bytes, settles
  // it.
  if (starts_with_bytes(body, "RIFF"sv) && starts_with_bytes(body, "WEBP"sv, 8)) return "image/webp";
  if (starts_with_bytes(body, "\0\0\1\0"sv) && body.size() >= 22) return "image/vnd.microsoft.icon";
  if (starts_with_bytes(body, "%PDF-"sv)) return "application/pdf";
  if (starts_with_bytes(body, "PK\3\4"sv)) return "application/zip";
  if (starts_with_bytes(body, "\x1F\x8B\x08"sv)) return "application/gzip";
  if (looks_like_html(body)) return "text/html";
  if (starts_with_bytes(body, "<?xml "sv)) return "text/xml";
  return std::nullopt;
}

std::string_view content_type_for_extension(std::string_view path) noexcept {
  const auto slash = path.find_last_of("/\\");
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Looking after the last separator keeps folder dots out: "/v1.2/readme" has no extension, while
  // "a.tar.gz" gives "gz".
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string extension(name.substr(dot + 1));
  for (auto& c : extension) c = ascii_lower(c);

  struct Row {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array<Row, 11> kTable = {{
      {"css", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
  }};
  for (const auto& row : kTable)
    if (row.extension == extension) return row.type;
  return "application/octet-stream";
}

std::string_view content_type_for(std::string_view requested_path, std::string_view body) noexcept {
  std::optional<std::string_view> sniffed;
  // SVG is text and may open with "<?xml " or a comment, which sniffing would report as text/xml
  // or text/html.
  if (!requested_path.ends_with(".svg")) sniffed = sniff_content_type(body);
  if (!sniffed || *sniffed == "text/plain") return content_type_for_extension(requested_path);
  return *sniffed;
}

}  // namespace tq::config
