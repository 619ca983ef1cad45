#include "framework/command_channel.hpp"

#include <algorithm>
#include <cctype>

#include "framework/origins.hpp"
#include "framework/percent_decode.hpp"

namespace tq::framework {
namespace {

constexpr std::string_view kUriPrefix = "ipc://localhost/";

// Copying or printing a JSON value recurses once per level, so a body nested a few hundred thousand
// levels deep would overflow the stack of whichever thread touched it next and end the program.
// The page's arguments nest a few levels; anything past this is refused before parsing.
constexpr std::size_t kMaxJsonDepth = 128;

std::vector<Header> answer_headers(std::string_view content_type) {
  return {{"content-type", std::string(content_type)},
          {"access-control-allow-origin", std::string(kAssetOrigin)},
          {"cache-control", "no-store"}};
}

HttpResponse json_response(int status, const nlohmann::ordered_json& value) {
  return {status, answer_headers("application/json"),
          value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

// Compares without stopping at the first difference, so timing tells a guesser nothing.
bool same_secret(std::string_view presented, std::string_view secret) {
  if (presented.size() != secret.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < secret.size(); ++i)
    diff |= static_cast<unsigned char>(presented[i] ^ secret[i]);
  return diff == 0;
}

// Counts brackets outside strings; whether the text is JSON at all is the parser's to say.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

bool is_json(const ChannelRequest& request) {
  for (const auto& h : request.headers)
    if (lower_ascii(h.name) == "content-type") return is_json_content_type(h.value);
  return false;
}

}  // namespace

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool json_nests_too_deep(std::string_view text) { return nests_deeper_than(text, kMaxJsonDepth); }

bool is_json_content_type(std::string_view value) { return lower_ascii(value).starts_with("application/json"); }

std::optional<std::string> command_name_from_uri(std::string_view uri) {
  if (!uri.starts_with(kUriPrefix)) return std::nullopt;
  std::string_view encoded = uri.substr(kUriPrefix.size());
  encoded = encoded.substr(0, encoded.find_first_of("?#"));
  auto name = percent_decode(encoded);
  if (!name || name->empty() || name->find('\0') != std::string::npos) return std::nullopt;
  return name;
}

std::expected<CommandCall, HttpResponse> admit_request(ChannelRequest request, std::string_view secret) {
  auto name = command_name_from_uri(request.uri);
  if (!name) return std::unexpected(json_response(404, command_not_found(request.uri)));

  CommandCall call;
  call.name = std::move(*name);
  for (const auto& h : request.headers) call.headers.push_back({lower_ascii(h.name), h.value});

  const auto origin = call.header("origin");
  const auto presented = call.header(kSecretHeader);
  const bool trusted = request.from_main_view && (!origin || *origin == kAssetOrigin) && presented &&
                       !secret.empty() && same_secret(*presented, secret);
  if (!trusted) return std::unexpected(json_response(403, command_not_allowed(call.name)));
  if (request.method != "POST") return std::unexpected(json_response(405, command_not_allowed(call.name)));

  call.window_label = std::string(kMainWindowLabel);
  call.origin = std::string(kAssetOrigin);
  // The raw text travels too, so a command can refuse what parsing hides (a key given twice).
  const bool json_body = is_json(request);
  call.body = std::move(request.body);
  if (json_body) {
    if (call.body.empty()) {
      call.args = nlohmann::json::object();
    } else {
      if (json_nests_too_deep(call.body))
        return std::unexpected(json_response(400, invalid_args("body", call.name, "the body is nested too deeply")));
      call.args = nlohmann::json::parse(call.body, nullptr, false);
      if (call.args.is_discarded())
        return std::unexpected(json_response(400, invalid_args("body", call.name, "the body is not valid JSON")));
    }
  }
  return call;
}

HttpResponse body_refusal(int status, std::string_view reason) { return json_response(status, reason); }

HttpResponse preflight_response() {
  auto headers = answer_headers("text/plain");
  headers.push_back({"access-control-allow-methods", "POST"});
  headers.push_back({"access-control-allow-headers", "*"});
  headers.push_back({"access-control-max-age", "600"});
  return {204, std::move(headers), {}};
}

HttpResponse reply_response(const Reply& reply) {
  if (reply.ok && reply.bytes) return {200, answer_headers("application/octet-stream"), *reply.bytes};
  return json_response(reply.ok ? 200 : 400, reply.value);
}

}  // namespace tq::framework
