#pragma once
// The application shell's own commands: app_quit, frontend_log and installer_language.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/command.hpp"
#include "platform/registry.hpp"

namespace tq::lib {

// Writes bytes to standard error exactly as given.
using ErrorWriter = std::function<void(std::string_view bytes)>;
void write_to_stderr(std::string_view bytes);

// frontend_log: writes "[frontend:{level}] {message}\n" exactly as received, or answers the
// argument error of the first missing or non-text argument (level before message).
[[nodiscard]] std::expected<void, std::string> frontend_log(const framework::CommandCall& call,
                                                            const ErrorWriter& write);

// installer_language as the Windows build answers it: "ar", "en" or none, from the installer's
// "Installer Language" value. (Linux has no installer: see platform/locale_language.hpp.)
[[nodiscard]] std::optional<std::string> installer_language(const platform::Registry& registry);

// The two keys searched, in order, under the current user.
inline constexpr std::string_view kInstallerKeys[] = {
    "Software\\Morvane for Vivaruzo\\Tallyquill",
    "Software\\tallyquill\\Tallyquill",
};
inline constexpr std::string_view kInstallerLanguageValue = "Installer Language";

// An unsigned 32-bit decimal number (one optional leading "+"), after trimming; none otherwise.
[[nodiscard]] std::optional<std::uint32_t> parse_langid(std::string_view text);

}  // namespace tq::lib
