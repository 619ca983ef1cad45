/*
 * Takes one header through three checks, each with its own error text: it must be present, hold
 * only printable ASCII or tabs, and percent-decode to valid UTF-8.
 */
#include "print/request_header.hpp"

#include "framework/command.hpp"
#include "framework/percent_decode.hpp"
#include "print/unicode_text.hpp"

namespace tq::print {

std::expected<std::string, std::string> required_header(const framework::CommandCall& call, std::string_view name) {
  const std::string header(name);
  auto value = call.header(name);
  if (!value) return std::unexpected("missing header " + header);
  for (char c : *value) {
    const auto byte = static_cast<unsigned char>(c);
    // Checked before decoding, so a raw byte 0xE9 is refused here while the encoded %C3%A9 passes.
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return std::unexpected("header " + header + " is not ASCII");
  }
  auto decoded = framework::percent_decode(*value);
  if (!decoded || !is_valid_utf8(*decoded))
    return std::unexpected("header " + header + " is not valid URI-encoded UTF-8");
  return std::move(*decoded);
}

}  // namespace tq::print
