// Differential fuzz target: the guard's word scans against a plain reference that splits the text
// into words first and judges them afterwards.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sql/forbidden_words.hpp"

namespace {

// A maximal run of word bytes with its ASCII letters in upper case. The offset lets
// reference_sets_pragma go on scanning the text right after the word.
struct Word {
  std::string upper;
  std::size_t end;  // offset just past the word
};

// The loop runs one step past the end so that a word touching the end is also stored: "a attach"
// gives {"A", 1} and {"ATTACH", 8}. Bytes from 0x80 up, "_" and "$" belong to words, so "attach$"
// is one word and not ATTACH.
std::vector<Word> words_of(std::string_view text) {
  auto is_word = [](unsigned char c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  };
  std::vector<Word> words;
  std::string word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && is_word(static_cast<unsigned char>(text[i]))) {
      const char c = text[i];
      word.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
      continue;
    }
    if (!word.empty()) words.push_back({word, i});
    word.clear();
  }
  return words;
}

bool reference_forbidden(std::string_view text) {
  for (const auto& w : words_of(text))
    if (w.upper == "ATTACH" || w.upper == "DETACH" || w.upper == "VACUUM" || w.upper == "LOAD_EXTENSION" ||
        w.upper == "TEMP_STORE_DIRECTORY" || w.upper == "DATA_STORE_DIRECTORY")
      return true;
  return false;
}

bool reference_sets_pragma(std::string_view text) {
  for (const auto& w : words_of(text)) {
    const bool fixed = w.upper == "JOURNAL_MODE" || w.upper == "LOCKING_MODE" || w.upper == "QUERY_ONLY" ||
                       w.upper == "MAX_PAGE_COUNT" || w.upper == "HARD_HEAP_LIMIT";
    if (!fixed) continue;
    for (std::size_t i = w.end; i < text.size(); ++i)
      if (text[i] == '=' || text[i] == '(') return true;
  }
  return false;
}

}  // namespace

// A differing answer aborts, which the fuzzer records as a crash together with the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (tq::sql::sql_has_forbidden_word(text) != reference_forbidden(text)) std::abort();
  if (tq::sql::sql_sets_fixed_pragma(text) != reference_sets_pragma(text)) std::abort();
  return 0;
}
