/*
 * Takes the first non-empty locale variable, gives up on the C locale, then lets LANGUAGE overrule
 * it, parsing through views into strings that locale_language keeps alive.
 */
#include "platform/locale_language.hpp"

#include <string_view>

namespace tq::platform {
namespace {

// Without a separator the find gives npos and substr keeps the whole name; the result points into
// the caller's characters.
std::string_view language_part(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@")); }

std::optional<std::string> known_language(std::string_view locale) {
  const auto language = language_part(locale);
  if (language == "ar" || language == "en") return std::string(language);
  return std::nullopt;
}

// A variable set to nothing counts as unset, so an empty LC_ALL lets LC_MESSAGES decide.
std::optional<std::string> non_empty(const GetEnv& getenv, const char* name) {
  auto value = getenv(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> locale_language(const GetEnv& getenv) {
  std::optional<std::string> messages;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if ((messages = non_empty(getenv, name))) break;
  if (!messages) return std::nullopt;
  const auto language = language_part(*messages);
  // The C locale is no choice of language, and GNU ignores LANGUAGE under it.
  if (language == "C" || language == "POSIX") return std::nullopt;

  const auto list = non_empty(getenv, "LANGUAGE");
  if (!list) return known_language(*messages);
  std::string_view rest = *list;
  // For "fr:ar:en", "fr" is passed over and "ar" returned; empty entries match nothing, and the
  // last entry empties `rest`.
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    if (auto known = known_language(rest.substr(0, colon))) return known;
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return std::nullopt;
}

}  // namespace tq::platform
