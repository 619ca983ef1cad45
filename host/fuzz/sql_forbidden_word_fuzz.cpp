// Differential fuzz target: the guard's word scan against a plain reference that splits the text
// into words first and compares them afterwards.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sql/forbidden_words.hpp"

namespace {

bool reference_scan(std::string_view text) {
  auto is_word = [](unsigned char c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  };
  auto judge = [](std::string word) {
    for (auto& c : word)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return word == "ATTACH" || word == "DETACH" || word == "VACUUM" || word == "LOAD_EXTENSION";
  };
  std::string word;
  for (unsigned char c : text) {
    if (is_word(c)) {
      word.push_back(static_cast<char>(c));
      continue;
    }
    if (judge(word)) return true;
    word.clear();
  }
  return judge(word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (tq::sql::sql_has_forbidden_word(text) != reference_scan(text)) std::abort();
  return 0;
}
