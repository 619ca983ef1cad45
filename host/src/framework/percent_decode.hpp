#pragma once
// Percent-decoding ("%41" becomes "A"), shared by the command channel's names, the headers commands
// read and the asset scheme's paths. Callers differ only in what a "%" without two hexadecimal
// digits after it means, and each checks the decoded bytes (UTF-8, NUL) by its own rules.

#include <optional>
#include <string>
#include <string_view>

namespace tq::framework {

// The value of one hexadecimal digit of either case, or -1. ASCII only, whatever the locale.
[[nodiscard]] constexpr int hex_digit_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Every "%" followed by two hexadecimal digits becomes that byte; every other character stays as it
// is ("+" stays "+"). None when a "%" lacks its two digits.
[[nodiscard]] std::optional<std::string> percent_decode(std::string_view text);

// The same, but a "%" without two hexadecimal digits after it stays as written.
[[nodiscard]] std::string percent_decode_lenient(std::string_view text);

}  // namespace tq::framework
