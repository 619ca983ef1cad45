#pragma once
// The few Unicode facts the print commands need about UTF-8 text: is it valid, where are its
// characters, and which of them are white space (the Unicode White_Space property).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tq::print {

struct DecodedChar {
  char32_t code = 0;
  std::size_t length = 0;  // bytes taken by the character
};

// The character at the start of `text`, or nothing when the bytes there are not valid UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
[[nodiscard]] std::optional<DecodedChar> decode_utf8(std::string_view text);
[[nodiscard]] bool is_valid_utf8(std::string_view text);

[[nodiscard]] bool is_white_space(char32_t code);

// `text` without leading and trailing white space; `text` must be valid UTF-8.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);
// `text` without trailing white space only.
[[nodiscard]] std::string_view trim_trailing_white_space(std::string_view text);
[[nodiscard]] bool is_blank(std::string_view text);

// The longest prefix of `text` of at most `max_bytes` bytes that ends on a character boundary.
[[nodiscard]] std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes);

// `text` with every ill-formed sequence replaced by U+FFFD (spooler names are not guaranteed UTF-8).
[[nodiscard]] std::string to_valid_utf8(std::string_view text);

}  // namespace tq::print
