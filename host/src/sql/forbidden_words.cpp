#include "sql/forbidden_words.hpp"

#include <array>
#include <cstddef>

namespace tq::sql {
namespace {

// Every byte of a multi-byte UTF-8 sequence is >= 0x80, so judging bytes one by one classifies whole
// non-ASCII characters as word characters, and word lengths come out in bytes as the scan wants.
constexpr bool is_word_byte(unsigned char c) noexcept {
  return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

constexpr char ascii_upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equals_upper(std::string_view word, std::string_view upper) noexcept {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (ascii_upper(word[i]) != upper[i]) return false;
  return true;
}

constexpr std::array<std::string_view, 3> kSixByteWords{"ATTACH", "DETACH", "VACUUM"};
constexpr std::string_view kFourteenByteWord = "LOAD_EXTENSION";

bool is_forbidden(std::string_view word) noexcept {
  if (word.size() == 6) {
    for (auto w : kSixByteWords)
      if (equals_upper(word, w)) return true;
    return false;
  }
  return word.size() == kFourteenByteWord.size() && equals_upper(word, kFourteenByteWord);
}

}  // namespace

bool sql_has_forbidden_word(std::string_view query) noexcept {
  std::size_t start = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < query.size(); ++i) {
    const bool word = is_word_byte(static_cast<unsigned char>(query[i]));
    if (word && !in_word) {
      start = i;
      in_word = true;
    } else if (!word && in_word) {
      in_word = false;
      if (is_forbidden(query.substr(start, i - start))) return true;
    }
  }
  return in_word && is_forbidden(query.substr(start));
}

}  // namespace tq::sql
