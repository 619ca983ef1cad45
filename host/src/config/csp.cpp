/*
 * Builds the policy header for one HTML page and fills in the page's nonces at the same time.
 * csp_header_for copies the base policy, gathers the table's script hashes and the page's own
 * hashes, replaces the nonce placeholders, and appends all of these to script-src and style-src
 * before joining the directives into one value. Header and page text belong together: the nonces
 * in one are those written into the other.
 */
#include "config/csp.hpp"

#include <sodium.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace tq::config {
namespace {

std::string random_nonce() {
  // sodium_init returns 1 when the library is already set up, so it can be called for each nonce
  // and only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  std::uint64_t value = 0;
  randombytes_buf(&value, sizeof value);
  return std::to_string(value);
}

// Replaces every placeholder with its own fresh nonce and returns one "'nonce-…'" source for each.
std::vector<std::string> fill_nonces(std::string& page, std::string_view placeholder) {
  std::vector<std::string> sources;
  for (auto at = page.find(placeholder); at != std::string::npos; at = page.find(placeholder, at)) {
    auto nonce = random_nonce();
    page.replace(at, placeholder.size(), nonce);
    // The search goes on behind the inserted nonce, so replaced text is not scanned again.
    at += nonce.size();
    sources.push_back("'nonce-" + nonce + "'");
  }
  return sources;
}

bool has_source(std::string_view sources, std::string_view wanted) {
  std::size_t start = 0;
  while (start <= sources.size()) {
    // Clamping npos to the length lets the last source be compared too; start then passes the end
    // and the loop stops.
    const auto end = std::min(sources.find(' ', start), sources.size());
    if (sources.substr(start, end - start) == wanted) return true;
    start = end + 1;
  }
  return false;
}

void append_sources(ContentSecurityPolicy& policy, std::string_view directive, const std::vector<std::string>& nonces,
                    const std::vector<std::string_view>& hashes) {
  // Leaving style-src untouched matters: browsers ignore 'unsafe-inline' once a directive holds a
  // nonce or hash, so a page without either keeps its inline styles allowed.
  if (nonces.empty() && hashes.empty()) return;
  for (auto& d : policy) {
    if (d.name != directive) continue;
    if (!has_source(d.sources, "'self'")) d.sources = d.sources.empty() ? "'self'" : "'self' " + d.sources;
    for (const auto& n : nonces) d.sources += " " + n;
    for (const auto h : hashes) (d.sources += " ") += h;
    return;
  }
}

}  // namespace

ContentSecurityPolicy content_security_policy() {
  return {
      {"base-uri", "'self'"},
      {"connect-src", "'self' ipc: " + std::string(kCommandChannelOrigin) + " blob: data:"},
      {"default-src", "'self'"},
      {"font-src", "'self' data:"},
      {"form-action", "'none'"},
      {"img-src", "'self' blob: data:"},
      {"object-src", "'none'"},
      {"script-src", "'self' 'wasm-unsafe-eval'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"worker-src", "'self' blob:"},
  };
}

PagePolicy csp_header_for(const ContentSecurityPolicy& policy, const AssetTable& table, std::string_view asset_key,
                          std::string page_text) {
  auto directives = policy;

  std::vector<std::string_view> script_hashes(table.script_hashes().begin(), table.script_hashes().end());
  std::vector<std::string_view> style_hashes;
  if (const auto* own = table.page_hashes(asset_key)) {
    script_hashes.insert(script_hashes.end(), own->script_hashes.begin(), own->script_hashes.end());
    style_hashes.insert(style_hashes.end(), own->style_hashes.begin(), own->style_hashes.end());
  }

  const auto script_nonces = fill_nonces(page_text, kScriptNoncePlaceholder);
  const auto style_nonces = fill_nonces(page_text, kStyleNoncePlaceholder);
  append_sources(directives, "script-src", script_nonces, script_hashes);
  append_sources(directives, "style-src", style_nonces, style_hashes);

  std::string header;
  for (const auto& d : directives) {
    // Gives "base-uri 'self'; connect-src 'self' ipc: …", with no separator after the last
    // directive.
    if (!header.empty()) header += "; ";
    header += d.name;
    header += ' ';
    header += d.sources;
  }
  return {std::move(header), std::move(page_text)};
}

}  // namespace tq::config
