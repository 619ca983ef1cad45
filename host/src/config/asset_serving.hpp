#pragma once
// Answers the asset scheme: looks a request address up in an AssetTable, takes the asset's
// decompressed bytes (decompressed on its first request and kept), picks its content type and,
// for HTML, adds the content security policy.

#include <optional>
#include <string>
#include <string_view>

#include "config/asset_table.hpp"
#include "framework/http.hpp"
#include "framework/origins.hpp"

namespace tq::config {

// The page's origin ('self' of the content security policy).
inline constexpr std::string_view kAssetOrigin = framework::kAssetOrigin;

// The uncompressed bytes of one asset; none when the key is absent or its bytes do not decompress.
[[nodiscard]] std::optional<std::string> load_asset(const AssetTable& table, std::string_view key);

// The whole answer to one asset-scheme request ("tallyquill://localhost/assets/x.js?v=1").
// Every response carries Content-Type and Access-Control-Allow-Origin; HTML also carries
// Content-Security-Policy. Safe to call from any thread: the table is read-only.
[[nodiscard]] framework::HttpResponse serve_asset(const AssetTable& table, std::string_view request_uri);

// The same on the table embedded in the program.
[[nodiscard]] framework::HttpResponse serve_asset(std::string_view request_uri);

}  // namespace tq::config
