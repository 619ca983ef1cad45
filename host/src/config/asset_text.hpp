#pragma once
// ASCII-only character tests for paths, markup and file signatures. The C library's versions follow
// the process locale, which GTK sets from the user's environment.

namespace tq::config {

[[nodiscard]] constexpr char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// HTML's white space: tab, line feed, form feed, carriage return, space.
[[nodiscard]] constexpr bool ascii_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace tq::config
