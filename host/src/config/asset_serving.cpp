/*
 * Turns one request address into a complete response. The address is cut down to a path,
 * percent-decoded, repaired to valid UTF-8 and made into a table key; a short list of candidate
 * keys is then tried until one yields bytes. HTML found that way passes through the policy
 * builder, which may rewrite the page, so the content type is picked and the body moved out only
 * afterwards.
 */
#include "config/asset_serving.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "config/content_type.hpp"
#include "config/csp.hpp"
#include "framework/percent_decode.hpp"

namespace tq::config {
namespace {

using framework::Header;
using framework::HttpResponse;

// Request address → the still-encoded path: query and fragment cut, our origin stripped, one
// trailing "/" dropped.
std::string_view strip_to_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (uri.starts_with(kAssetOrigin)) uri.remove_prefix(kAssetOrigin.size());
  // An address of just the origin and "/" ends up empty here, which serve_asset answers with
  // index.html.
  if (uri.ends_with('/')) uri.remove_suffix(1);
  return uri;
}

// Invalid UTF-8 sequences become U+FFFD.
std::string utf8_lossy(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(bytes[i++]);
      continue;
    }
    std::size_t trailing = 0;
    // The narrowed second-byte ranges shut out overlong forms (E0, F0), surrogates (ED) and values
    // above U+10FFFF (F4).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    // A maximal ill-formed subpart becomes one replacement character; the offending byte is read again.
    std::size_t j = i + 1;
    bool whole = true;
    // E2 82 41 stops at 41: one U+FFFD is written for E2 82, then 41 is read again as "A".
    for (std::size_t k = 0; k < trailing; ++k, ++j) {
      const auto c = j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0;
      if (j >= bytes.size() || c < (k == 0 ? low : 0x80) || c > (k == 0 ? high : 0xBF)) {
        whole = false;
        break;
      }
    }
    if (whole)
      out.append(bytes.substr(i, j - i));
    else
      out += kReplacement;
    i = j;
  }
  return out;
}

}  // namespace

std::optional<std::string> load_asset(const AssetTable& table, std::string_view key) {
  const auto* entry = table.find(key);
  const auto* bytes = entry != nullptr ? table.decompressed(*entry) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return *bytes;
}

HttpResponse serve_asset(const AssetTable& table, std::string_view request_uri) {
  // Decoding comes after the cut, so an encoded "%3F" stays part of the path instead of starting a
  // query.
  std::string path = utf8_lossy(framework::percent_decode_lenient(strip_to_path(request_uri)));
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);

  std::string key = "/" + path;
  std::ranges::replace(key, '\\', '/');

  HttpResponse response;
  std::optional<std::string> body;
  // "/about" tries "/about", "/about.html", "/about/index.html", then "/index.html", so an unknown
  // address still gets the index page with status 200.
  const std::array<std::string, 4> candidates = {key, key + ".html", key + "/index.html", "/index.html"};
  for (const auto& candidate : candidates) {
    body = load_asset(table, candidate);
    if (body) {
      // The page's own hashes are looked up under the key that matched, not the one requested.
      key = candidate;
      break;
    }
  }

  const Header allow_origin{"Access-Control-Allow-Origin", std::string(kAssetOrigin)};
  if (!body) {
    response.status = 500;
    response.headers = {{"Content-Type", "text/plain"}, allow_origin};
    response.body = "asset not found: " + path;
    return response;
  }

  std::optional<std::string> policy;
  if (key.ends_with(".html")) {
    auto page = csp_header_for(content_security_policy(), table, key, utf8_lossy(*body));
    policy = std::move(page.header);
    body = std::move(page.page);
  }

  response.status = 200;
  // "about" answered from "/about.html" has no extension in path, so its type rests on the body's
  // leading bytes.
  response.headers.push_back({"Content-Type", std::string(content_type_for(path, *body))});
  response.headers.push_back(allow_origin);
  if (policy) response.headers.push_back({"Content-Security-Policy", std::move(*policy)});
  response.body = std::move(*body);
  return response;
}

HttpResponse serve_asset(std::string_view request_uri) { return serve_asset(embedded_asset_table(), request_uri); }

}  // namespace tq::config
