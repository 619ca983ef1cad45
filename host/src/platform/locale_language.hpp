#pragma once
// The installer's language on Linux. There is no installer to record which language the user chose,
// so the user's locale stands in for it: the language GNU programs show their messages in.

#include <optional>
#include <string>

#include "platform/environment.hpp"

namespace tq::platform {

// "ar", "en" or none, from the locale the environment names for messages: the first non-empty of
// LC_ALL, LC_MESSAGES and LANG. None when none is set or it is "C" or "POSIX" (with or without a
// codeset). Otherwise LANGUAGE, GNU's list of message languages ("ar:en"), decides when it is set:
// its first entry in Arabic or English, or none when it names neither (a GNU program would then
// show its messages untranslated). Without it, the locale's own language decides. A language is
// the part of a name before "_", "." or "@": ar, ar_EG.UTF-8, ar_SA@calendar and ar.UTF-8 are all
// Arabic; any language but Arabic and English answers none.
[[nodiscard]] std::optional<std::string> locale_language(const GetEnv& getenv);

}  // namespace tq::platform
