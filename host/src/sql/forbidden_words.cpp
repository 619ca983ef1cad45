#include "sql/forbidden_words.hpp"

#include <array>
#include <cstddef>
#include <span>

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

// The pragmas the program sets when it opens the database, or that no statement of its own could
// work past once set: a journal mode other than the write-ahead log (its file vanishes and every
// write is then refused as if the database had been deleted), an exclusive lock (another copy of
// the program on the same file can no longer read it), a read-only connection, a page count cap
// and a heap cap (which holds for every connection in the process).
constexpr std::array<std::string_view, 5> kFixedPragmas{"JOURNAL_MODE", "LOCKING_MODE", "QUERY_ONLY", "MAX_PAGE_COUNT",
                                                        "HARD_HEAP_LIMIT"};

bool is_one_of(std::string_view word, std::span<const std::string_view> words) noexcept {
  for (auto w : words)
    if (equals_upper(word, w)) return true;  // compares lengths first
  return false;
}

// Calls `found(word, end)` for each maximal run of word characters, `end` being the offset just past
// it; stops and answers true as soon as `found` does.
template <typename Found>
bool any_word(std::string_view query, Found found) noexcept {
  std::size_t start = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < query.size(); ++i) {
    const bool word = is_word_byte(static_cast<unsigned char>(query[i]));
    if (word && !in_word) {
      start = i;
      in_word = true;
    } else if (!word && in_word) {
      in_word = false;
      if (found(query.substr(start, i - start), i)) return true;
    }
  }
  return in_word && found(query.substr(start), query.size());
}

}  // namespace

bool sql_has_forbidden_word(std::string_view query) noexcept {
  return any_word(query, [](std::string_view word, std::size_t) { return is_one_of(word, kForbiddenWords); });
}

bool sql_sets_fixed_pragma(std::string_view query) noexcept {
  // A value can only follow the name after "=" or "("; whatever comes between (white space,
  // comments, a closing quote) need not be understood when any later one counts. So a name sets
  // when it ends before the text's last "=" or "(": one look from the end, however many names.
  const auto last = query.find_last_of("=(");
  if (last == std::string_view::npos) return false;
  return any_word(query, [last](std::string_view word, std::size_t end) {
    return end <= last && is_one_of(word, kFixedPragmas);
  });
}

}  // namespace tq::sql
