#pragma once
// Reading a request header a print command takes its details from: the page percent-encodes the
// value (UTF-8), so a name in any script travels as plain ASCII.

#include <expected>
#include <string>
#include <string_view>

namespace tq::framework {
struct CommandCall;
}

namespace tq::print {

// The header's value, percent-decoded, as UTF-8 text; or "missing header <name>", "header <name> is
// not ASCII", "header <name> is not valid URI-encoded UTF-8".
[[nodiscard]] std::expected<std::string, std::string> required_header(const framework::CommandCall& call,
                                                                      std::string_view name);

}  // namespace tq::print
