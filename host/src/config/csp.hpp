#pragma once
// The content security policy every HTML page of the asset scheme is served with.

#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.hpp"
#include "framework/origins.hpp"

namespace tq::config {

// The origin the page's commands travel to (fetch("ipc://localhost/<command>")).
inline constexpr std::string_view kCommandChannelOrigin = framework::kCommandOrigin;

// Placeholders a page may carry where a per-response nonce belongs; the program's pages have none.
inline constexpr std::string_view kScriptNoncePlaceholder = "__TQ_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__TQ_STYLE_NONCE__";

struct CspDirective {
  std::string name;     // "script-src"
  std::string sources;  // sources separated by single spaces
};

// Directive name → source list; each name once.
using ContentSecurityPolicy = std::vector<CspDirective>;

// The compiled policy, before any page's hashes are added.
[[nodiscard]] ContentSecurityPolicy content_security_policy();

struct PagePolicy {
  std::string header;  // the "Content-Security-Policy" value
  std::string page;    // the page text with its nonce placeholders filled in
};

// Builds the policy header for one HTML page: the script hashes of the whole table, then the
// page's own inline hashes, appended to script-src (style hashes to style-src), plus a fresh
// nonce for every placeholder in the page text.
[[nodiscard]] PagePolicy csp_header_for(const ContentSecurityPolicy& policy, const AssetTable& table,
                                        std::string_view asset_key, std::string page_text);

}  // namespace tq::config
