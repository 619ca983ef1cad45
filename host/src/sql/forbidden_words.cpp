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

// The pragmas that point SQLite's temporary and data files at another folder: with them a page
// statement would make SQLite write files outside the data folder.
constexpr std::array<std::string_view, 6> kForbiddenWords{"ATTACH",         "DETACH",
                                                          "VACUUM",         "LOAD_EXTENSION",
                                                          "TEMP_STORE_DIRECTORY", "DATA_STORE_DIRECTORY"};

bool is_forbidden(std::string_view word) noexcept {
  for (auto w : kForbiddenWords)
    if (equals_upper(word, w)) return true;  // compares lengths first
  return false;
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
