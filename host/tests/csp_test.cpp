/*
 * Checks the Content-Security-Policy that goes out with pages, first over small asset tables
 * packed in the test and last over the table embedded in the program. Each policy is read back by
 * parse_policy into a map from directive to source list, and kCompiled is the baseline it is held
 * against. Hashes and nonces are added behind the compiled sources of script-src and style-src.
 * Source lists are compared as plain strings, so the order of the hashes is part of what these
 * tests fix.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/asset_packing.hpp"
#include "config/asset_serving.hpp"
#include "config/csp.hpp"

namespace tq::config {
namespace {

// This page has no inline script or style, so the hashes in its policy can come only from the
// packed script files.
const std::string kIndex = "<!doctype html><html lang=\"en\"><body><div id=\"root\"></div></body></html>";

// The name is compared with its exact case and the first match wins. An empty result means the
// header was not sent, which is what the tests expect for assets that are not pages.
std::optional<std::string> header(const framework::HttpResponse& response, std::string_view name) {
  for (const auto& h : response.headers)
    if (h.name == name) return h.value;
  return std::nullopt;
}

// "a x y; b z" → {a: "x y", b: "z"}, failing on a repeated directive or a malformed separator.
std::map<std::string, std::string> parse_policy(const std::string& header) {
  std::map<std::string, std::string> directives;
  std::size_t start = 0;
  // The bound is inclusive so that an empty header, or one ending in "; ", still yields an empty
  // directive, which fails the space check below. For "a x; b y" the separator is at 3, the next
  // start is 5, the second directive runs to the end at 8, and start becomes 10, which ends the
  // loop.
  while (start <= header.size()) {
    const auto end = std::min(header.find("; ", start), header.size());
    const auto directive = header.substr(start, end - start);
    const auto space = directive.find(' ');
    // These are EXPECT checks because the ASSERT macros return without a value and cannot be used
    // in a function that returns a map.
    EXPECT_NE(space, std::string::npos) << directive;
    // A semicolon left inside a directive means the separator lacked its space, as in "a x;b y".
    EXPECT_EQ(directive.find(';'), std::string::npos) << directive;
    const auto [_, inserted] = directives.emplace(directive.substr(0, space), directive.substr(space + 1));
    EXPECT_TRUE(inserted) << "repeated: " << directive;
    start = end + 2;
  }
  return directives;
}

const std::map<std::string, std::string> kCompiled = {
    {"base-uri", "'self'"},
    {"connect-src", "'self' ipc: ipc://localhost blob: data:"},
    {"default-src", "'self'"},
    {"font-src", "'self' data:"},
    {"form-action", "'none'"},
    {"img-src", "'self' blob: data:"},
    {"object-src", "'none'"},
    {"script-src", "'self' 'wasm-unsafe-eval'"},
    {"style-src", "'self' 'unsafe-inline'"},
    {"worker-src", "'self' blob:"},
};

TEST(ContentSecurityPolicy, ServedStartPageCarriesTheTenDirectivesAndTheScriptHashes) {
  const OwnedAssetTable owned(pack_assets({{"/index.html", kIndex},
                                           {"/pdfjs-wasm/fallback.js", "p"},
                                           {"/assets/Zeta-00000000.js", "z"},
                                           {"/assets/alpha-00000000.mjs", "a"},
                                           {"/assets/alpha-00000000.css", "c"},
                                           {"/assets/font-00000000.ttf", std::string("\0\1\0\0\0", 5)}}));
  // The order is that of the paths with case ignored: alpha before Zeta, then the pdfjs-wasm
  // folder. A bytewise sort would put "Z" before "a". The stylesheet and the font add no hash,
  // while .js and .mjs both do.
  const std::string expected_script_src = "'self' 'wasm-unsafe-eval' " + sha256_source("a") + " " + sha256_source("z") +
                                          " " + sha256_source("p");

  // The last two addresses name nothing in the table, yet their answers must carry the same policy
  // as the start page.
  for (const auto* uri : {"tallyquill://localhost/", "tallyquill://localhost/index.html",
                          "tallyquill://localhost/settings", "tallyquill://localhost/assets/nothing.js"}) {
    SCOPED_TRACE(uri);
    const auto response = serve_asset(owned.table(), uri);
    const auto value = header(response, "Content-Security-Policy");
    ASSERT_TRUE(value);
    // The map is not const because operator[] is used on it; a missing directive then reads as an
    // empty string and fails the comparison.
    auto directives = parse_policy(*value);
    EXPECT_EQ(directives.size(), 10U);
    EXPECT_EQ(directives["script-src"], expected_script_src);
    // Replacing script-src alone in the copy shows that the other nine directives leave exactly as
    // compiled.
    auto expected = kCompiled;
    expected["script-src"] = expected_script_src;
    EXPECT_EQ(directives, expected);
  }

  for (const auto* uri : {"tallyquill://localhost/assets/Zeta-00000000.js", "tallyquill://localhost/assets/alpha-00000000.css",
                          "tallyquill://localhost/assets/font-00000000.ttf"}) {
    SCOPED_TRACE(uri);
    EXPECT_FALSE(header(serve_asset(owned.table(), uri), "Content-Security-Policy"));
  }
}

TEST(ContentSecurityPolicy, PageHashesFollowTheTableHashesAndStyleHashesReplaceNothingElse) {
  const std::string page =
      "<!doctype html><html><head><script>boot()</script><style>p{}</style></head><body></body></html>";
  const OwnedAssetTable owned(pack_assets({{"/index.html", page}, {"/assets/main.js", "m"}}));
  const auto directives = parse_policy(csp_header_for(content_security_policy(), owned.table(), "/index.html", page).header);
  // The table's hash comes first and the page's own follows. An inline hash covers just the text
  // between the tags, here "boot()" and, for the style, "p{}".
  EXPECT_EQ(directives.at("script-src"),
            "'self' 'wasm-unsafe-eval' " + sha256_source("m") + " " + sha256_source("boot()"));
  EXPECT_EQ(directives.at("style-src"), "'self' 'unsafe-inline' " + sha256_source("p{}"));
  // A page with no entry of its own still gets the table's script hashes.
  const auto other = parse_policy(csp_header_for(content_security_policy(), owned.table(), "/other.html", "").header);
  EXPECT_EQ(other.at("script-src"), "'self' 'wasm-unsafe-eval' " + sha256_source("m"));
  EXPECT_EQ(other.at("style-src"), "'self' 'unsafe-inline'");
}

TEST(ContentSecurityPolicy, EveryNoncePlaceholderGetsItsOwnFreshNonce) {
  const OwnedAssetTable owned(pack_assets({{"/index.html", kIndex}}));
  const std::string page = std::string("<script nonce=\"") + std::string(kScriptNoncePlaceholder) +
                           "\"></script><script nonce=\"" + std::string(kScriptNoncePlaceholder) +
                           "\"></script><style nonce=\"" + std::string(kStyleNoncePlaceholder) + "\"></style>";
  const auto first = csp_header_for(content_security_policy(), owned.table(), "/index.html", page);
  const auto second = csp_header_for(content_security_policy(), owned.table(), "/index.html", page);
  EXPECT_EQ(first.page.find("__TQ_"), std::string::npos);
  // Equal input must still give different pages, since a nonce that repeats between responses
  // could be known in advance.
  EXPECT_NE(first.page, second.page);

  const auto directives = parse_policy(first.header);
  std::vector<std::string> script_nonces;
  std::string sources = directives.at("script-src") + " ";
  // The marker 'nonce- with its opening quote is 7 characters long, so the value starts at at + 7
  // and ends before the next quote. For 'nonce-abc' at 0 the closing quote is at 10, and 10 - 0 -
  // 7 = 3 characters are taken.
  for (auto at = sources.find("'nonce-"); at != std::string::npos; at = sources.find("'nonce-", at + 1))
    script_nonces.push_back(sources.substr(at + 7, sources.find('\'', at + 7) - at - 7));
  ASSERT_EQ(script_nonces.size(), 2U);
  EXPECT_NE(script_nonces[0], script_nonces[1]);
  // A nonce works only if the header and the tag agree, so each one in the policy must also appear
  // in the page.
  for (const auto& n : script_nonces) EXPECT_NE(first.page.find("nonce=\"" + n + "\""), std::string::npos);
  // The table packs no script, so no hash stands between the compiled sources and the nonces.
  EXPECT_TRUE(directives.at("script-src").starts_with("'self' 'wasm-unsafe-eval' 'nonce-"));
  EXPECT_TRUE(directives.at("style-src").starts_with("'self' 'unsafe-inline' 'nonce-"));
}

TEST(ContentSecurityPolicy, EmbeddedStartPageListsEveryEmbeddedScript) {
  const auto response = serve_asset("tallyquill://localhost/");
  ASSERT_EQ(response.status, 200);
  // A missing header becomes an empty string, which parse_policy reports as a failure, so no empty
  // optional is read.
  const auto directives = parse_policy(header(response, "Content-Security-Policy").value_or(""));
  EXPECT_EQ(directives.size(), 10U);
  // Every embedded script, then the start page's own inline one (the stored theme before the first paint).
  std::string expected = "'self' 'wasm-unsafe-eval'";
  for (const auto& hash : embedded_asset_table().script_hashes()) (expected += " ") += hash;
  const auto* own = embedded_asset_table().page_hashes("/index.html");
  ASSERT_NE(own, nullptr);
  for (const auto& hash : own->script_hashes) (expected += " ") += hash;
  EXPECT_EQ(directives.at("script-src"), expected);
  std::size_t scripts = 0;
  // Each true comparison adds 1. Counting by file ending is independent of the hash list, so a
  // script packed without a hash shows up as a difference.
  for (const auto& e : embedded_asset_table().entries()) scripts += e.key.ends_with(".js") || e.key.ends_with(".mjs");
  EXPECT_EQ(embedded_asset_table().script_hashes().size(), scripts);
  // With no scripts embedded, the comparisons above would hold without proving anything.
  EXPECT_GT(scripts, 0U);
}

}  // namespace
}  // namespace tq::config
