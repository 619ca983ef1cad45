// The shell commands: installer_language's registry reading (Windows) and the locale that stands in
// for it (Linux), and frontend_log's exact output.

#include <gtest/gtest.h>

#include <map>

#include "lib/shell_commands.hpp"
#include "platform/locale_language.hpp"
#include "platform/registry.hpp"

namespace tq::lib {
namespace {

using platform::FakeRegistry;
using platform::utf16le;

// The keys are read in this order. The second is used when the first is missing, of another type,
// blank or too long. Text in the first that is not a number ends the search with no language, even
// if the second is good.
constexpr const char* kFirst = "Software\\Morvane for Vivaruzo\\Tallyquill";
constexpr const char* kSecond = "Software\\tallyquill\\Tallyquill";
constexpr const char* kValue = "Installer Language";

// For first and second, nullopt leaves the key unset, while an empty string sets it to a blank
// value. An expected nullopt means that no language was found.
struct LanguageCase {
  const char* label;
  std::optional<std::u16string> first;
  std::optional<std::u16string> second;
  std::optional<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.label; }

class InstallerLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(InstallerLanguage, ReadsTheKeysInOrder) {
  const auto& c = GetParam();
  FakeRegistry registry;
  // The flag tells whether the value has the type the reader expects; a case further down sets it
  // to false.
  if (c.first) registry.set(kFirst, kValue, {true, utf16le(*c.first)});
  if (c.second) registry.set(kSecond, kValue, {true, utf16le(*c.second)});
  EXPECT_EQ(installer_language(registry), c.expected) << c.label;
}

// The low ten bits of a Windows language id name the language. 1025 = 1024 + 1, 3073 = 3 * 1024 +
// 1 and plain 1 all leave 1, which is Arabic. The other remainders here give "en": 1033 leaves 9,
// zero leaves 0 and 4294967295 leaves 1023. The length limit counts padding too: 59 spaces and 4
// digits make 63 characters and are read, while one more space sends the search to the second key.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallerLanguage,
    ::testing::Values(
        LanguageCase{"arabic", u"1025", std::nullopt, "ar"},
        LanguageCase{"arabic egypt", u"3073", std::nullopt, "ar"},
        LanguageCase{"english", u"1033", std::nullopt, "en"},
        LanguageCase{"primary arabic only", u"1", std::nullopt, "ar"},
        LanguageCase{"zero", u"0", std::nullopt, "en"},
        LanguageCase{"first missing", std::nullopt, u"1025", "ar"},
        LanguageCase{"letters stop the search", u"arabic", u"1025", std::nullopt},
        LanguageCase{"negative stops the search", u"-1025", u"1025", std::nullopt},
        LanguageCase{"above u32 stops the search", u"4294967296", u"1025", std::nullopt},
        LanguageCase{"u32 maximum", u"4294967295", std::nullopt, "en"},
        LanguageCase{"empty first", u"", u"1033", "en"},
        LanguageCase{"blank first", u"   \t ", u"1033", "en"},
        LanguageCase{"plus and spaces", u"  +1025  ", std::nullopt, "ar"},
        LanguageCase{"unicode spaces", u"\u00A01025\u3000", std::nullopt, "ar"},
        LanguageCase{"plus alone", u"+", u"1025", std::nullopt},
        LanguageCase{"two signs", u"++1025", std::nullopt, std::nullopt},
        LanguageCase{"inner space", u"10 25", std::nullopt, std::nullopt},
        LanguageCase{"arabic-indic digits", u"\u0661\u0660\u0662\u0665", std::nullopt, std::nullopt},
        LanguageCase{"neither key", std::nullopt, std::nullopt, std::nullopt},
        LanguageCase{"63 characters fit", std::u16string(59, u' ') + u"1025", std::nullopt, "ar"},
        LanguageCase{"64 characters do not fit", std::u16string(60, u' ') + u"1025", u"1033", "en"}),
    [](const auto& info) {
      // GoogleTest accepts only ASCII letters, digits and underscores here, so "arabic-indic
      // digits" becomes "arabic_indic_digits". Labels must still differ after this, because test
      // names have to be unique. The cast is needed because isalnum is undefined for negative
      // values.
      std::string name = info.param.label;
      for (auto& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(InstallerLanguageBytes, TrailingNulsAndAWrongTypeAreHandled) {
  FakeRegistry registry;
  // Stored with several NULs after the digits: they are dropped.
  auto bytes = utf16le(u"1025");
  // Eight zero bytes are four NUL characters in UTF-16.
  bytes.insert(bytes.end(), 8, 0);
  registry.set(kFirst, kValue, {true, bytes});
  EXPECT_EQ(installer_language(registry), "ar");

  FakeRegistry wrong_type;
  wrong_type.set(kFirst, kValue, {false, utf16le(u"1025")});
  // The second key holds the other language, so "en" can only have come from there.
  wrong_type.set(kSecond, kValue, {true, utf16le(u"1033")});
  EXPECT_EQ(installer_language(wrong_type), "en");
}

TEST(InstallerLanguageBytes, AnUnpairedSurrogateMakesTheValueNotANumber) {
  FakeRegistry registry;
  registry.set(kFirst, kValue, {true, utf16le(u"1025\xD800")});
  registry.set(kSecond, kValue, {true, utf16le(u"1033")});
  EXPECT_EQ(installer_language(registry), std::nullopt);
}

// A name absent from env is an unset variable; one with an empty value is set but empty. The cases
// expect the same result from both.
struct LocaleCase {
  const char* label;
  std::map<std::string, std::string> env;
  std::optional<std::string> expected;
};

// Linux's stand-in: the user's locale.
TEST(LocaleLanguage, TheLocaleForMessagesNamesTheLanguage) {
  // The first of LC_ALL, LC_MESSAGES and LANG that is not empty gives the locale. With none, or
  // with C or POSIX, there is no language and LANGUAGE is not looked at. Otherwise a non-empty
  // LANGUAGE decides alone: in "fr:ar_EG:en" fr is passed over and ar_EG gives "ar", while "fr:de"
  // gives nothing even under an Arabic LANG. Codes must match whole and in lower case, so "arn" is
  // not "ar".
  const LocaleCase cases[] = {
      {"nothing set", {}, std::nullopt},
      {"arabic egypt", {{"LANG", "ar_EG.UTF-8"}}, "ar"},
      {"arabic alone", {{"LANG", "ar"}}, "ar"},
      {"arabic with a codeset only", {{"LANG", "ar.UTF-8"}}, "ar"},
      {"arabic with a modifier", {{"LANG", "ar_SA@calendar=islamic"}}, "ar"},
      {"english", {{"LANG", "en_GB.UTF-8"}}, "en"},
      {"french", {{"LANG", "fr_FR.UTF-8"}}, std::nullopt},
      {"a longer code that starts like arabic", {{"LANG", "arn_CL.UTF-8"}}, std::nullopt},
      {"another letter case", {{"LANG", "AR_EG.UTF-8"}}, std::nullopt},
      {"C", {{"LANG", "C"}}, std::nullopt},
      {"C with a codeset", {{"LANG", "C.UTF-8"}}, std::nullopt},
      {"POSIX", {{"LANG", "POSIX"}}, std::nullopt},
      {"LC_MESSAGES before LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ar_EG.UTF-8"}}, "ar"},
      {"LC_ALL before LC_MESSAGES", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ar_EG.UTF-8"}}, "en"},
      {"an empty LC_ALL is passed over", {{"LC_ALL", ""}, {"LANG", "ar_EG.UTF-8"}}, "ar"},
      {"LC_ALL=C wins over an arabic LANG", {{"LC_ALL", "C"}, {"LANG", "ar_EG.UTF-8"}}, std::nullopt},
      {"other categories do not count", {{"LC_TIME", "ar_EG.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "en"},
      {"LANGUAGE first", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ar:en"}}, "ar"},
      {"LANGUAGE passes over languages without texts", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:ar_EG:en"}}, "ar"},
      {"LANGUAGE naming neither language", {{"LANG", "ar_EG.UTF-8"}, {"LANGUAGE", "fr:de"}}, std::nullopt},
      {"LANGUAGE with empty entries", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "::ar"}}, "ar"},
      {"an empty LANGUAGE is not set", {{"LANG", "ar_EG.UTF-8"}, {"LANGUAGE", ""}}, "ar"},
      {"LANGUAGE is ignored under C", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "ar"}}, std::nullopt},
      {"LANGUAGE is ignored with no locale", {{"LANGUAGE", "ar"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Stands in for the process environment, so the result does not depend on the machine's own
    // locale and no variable has to be set and restored.
    const auto env = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      // The type is spelled out because nullopt and a plain string have no common type for the
      // conditional.
      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(platform::locale_language(env), c.expected) << c.label;
  }
}

framework::CommandCall log_call(nlohmann::json args) {
  framework::CommandCall call;
  call.name = "frontend_log";
  call.args = std::move(args);
  return call;
}

TEST(FrontendLog, WritesExactlyWhatItReceived) {
  struct Case {
    nlohmann::json args;
    std::string line;
  };
  // The message goes out unescaped, with its line breaks, quotes and backslashes as they are, and
  // one newline is added. An empty level or message is accepted, and an extra key is ignored.
  const std::vector<Case> cases = {
      {{{"level", "info"}, {"message", "ready"}}, "[frontend:info] ready\n"},
      {{{"level", "debug"}, {"message", ""}}, "[frontend:debug] \n"},
      {{{"level", "error"}, {"message", "a\nb \"q\" \\ é"}, {"extra", 1}}, "[frontend:error] a\nb \"q\" \\ é\n"},
      {{{"level", ""}, {"message", "x"}}, "[frontend:] x\n"},
  };
  for (const auto& c : cases) {
    std::string written;
    // The sink appends, so output that came in several pieces would still be compared as a whole.
    auto result = frontend_log(log_call(c.args), [&](std::string_view bytes) { written += bytes; });
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(written, c.line);
  }
}

TEST(FrontendLog, RejectsTheFirstBadArgumentAndWritesNothing) {
  struct Case {
    nlohmann::json args;
    std::string error;
  };
  // level is checked before message, so with both missing or both wrong only level is named. A
  // null counts as present but of the wrong type. The empty case needs json::object(), because
  // empty braces would make a JSON null, and {1, 2} becomes an array because it does not consist
  // of pairs that start with a string.
  const std::vector<Case> cases = {
      {{{"message", "x"}},
       "invalid args `level` for command `frontend_log`: command frontend_log missing required key level"},
      {{{"level", "info"}},
       "invalid args `message` for command `frontend_log`: command frontend_log missing required key message"},
      {nlohmann::json::object(),
       "invalid args `level` for command `frontend_log`: command frontend_log missing required key level"},
      {{{"level", 5}, {"message", 7}},
       "invalid args `level` for command `frontend_log`: invalid type: integer `5`, expected a string"},
      {{{"level", "info"}, {"message", nullptr}},
       "invalid args `message` for command `frontend_log`: invalid type: null, expected a string"},
      {{{"level", "info"}, {"message", {1, 2}}},
       "invalid args `message` for command `frontend_log`: invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    std::string written;
    auto result = frontend_log(log_call(c.args), [&](std::string_view bytes) { written += bytes; });
    // This must stop the test on success, because error() may not be called on a result that holds
    // a value.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(written, "");
  }
}

}  // namespace
}  // namespace tq::lib
