#pragma once
// The command channel's rules, free of WebKit: who may call, how a request becomes a CommandCall,
// and how a reply becomes the HTTP answer the page's fetch receives.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "framework/command.hpp"
#include "framework/http.hpp"

namespace tq::framework {

// The per-run secret travels in this header; a user script puts it in the top frame only.
inline constexpr std::string_view kSecretHeader = "x-tallyquill-secret";

// A snapshot of one request of the "ipc" scheme, taken on the main thread.
struct ChannelRequest {
  std::string uri;     // "ipc://localhost/<command, percent-encoded>"
  std::string method;  // "POST" (or "OPTIONS" for a preflight)
  std::vector<Header> headers;
  std::string body;
  bool from_main_view = false;  // the request came from the main window's web view
};

// The command name of a channel URI, percent-decoded; none for a malformed URI.
[[nodiscard]] std::optional<std::string> command_name_from_uri(std::string_view uri);

// Admits the request as a command call of the main window, or answers the HTTP refusal.
// A caller is admitted only from the main view, with no foreign `Origin`, carrying `secret`.
// The body moves into the call: a save_pdf body can be 256 MiB. Parsing a JSON body takes time in
// proportion to its size; the channel runs it off the main thread for large bodies.
[[nodiscard]] std::expected<CommandCall, HttpResponse> admit_request(ChannelRequest request, std::string_view secret);

// The channel's own refusal of a request whose body it would not or could not read (400, 413). Like
// every answer it carries the CORS headers, or the page would see a failed fetch instead of `reason`.
[[nodiscard]] HttpResponse body_refusal(int status, std::string_view reason);

// The answer to a CORS preflight of the command channel.
[[nodiscard]] HttpResponse preflight_response();

// The HTTP answer for a command reply: 200 (resolved) or 400 (rejected), the JSON value as the body.
[[nodiscard]] HttpResponse reply_response(const Reply& reply);

// True when a Content-Type value announces JSON: the channel then parses the body into arguments.
[[nodiscard]] bool is_json_content_type(std::string_view value);

// True when `text` nests arrays and objects deeper than the channel admits (strings not counted).
// Header values a command parses as JSON pass the same rule as JSON bodies.
[[nodiscard]] bool json_nests_too_deep(std::string_view text);

// Lower-cases header names (the channel compares them that way).
[[nodiscard]] std::string lower_ascii(std::string_view text);

}  // namespace tq::framework
