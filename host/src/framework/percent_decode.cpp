/*
 * Both public decoders share one left-to-right pass and differ only in whether a malformed escape
 * aborts it or is copied through.
 */
#include "framework/percent_decode.hpp"

namespace tq::framework {
namespace {

// Decodes `text`; a bad escape ends the decoding with none when `keep_bad` is false.
std::optional<std::string> decode(std::string_view text, bool keep_bad) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // The bound check keeps both reads inside the text: "%4" yields -1, while "%41" gives 4 * 16 +
    // 1 = 65, "A".
    const int high = i + 2 < text.size() ? hex_digit_value(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hex_digit_value(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      if (!keep_bad) return std::nullopt;
      out.push_back('%');
      continue;
    }
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) { return decode(text, false); }

// Dereferencing is sound because decode returns none only when keep_bad is false.
std::string percent_decode_lenient(std::string_view text) { return *decode(text, true); }

}  // namespace tq::framework
