/*
 * Follows a web asset from packing to the answer of a request: files are compressed into a table,
 * found by the request address, decoded, and sent with a content type and, for HTML, a policy
 * header. The serving tests run on a small made-up set of files, the packing tests on sets of
 * their own. The tests at the end are built only when the web output folder is defined, and they
 * check the table linked into the host.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/asset_packing.hpp"
#include "config/asset_serving.hpp"
#include "config/asset_table.hpp"
#include "config/content_type.hpp"
#include "config/csp.hpp"

namespace tq::config {
namespace {

using namespace std::string_literals;

// The bodies matter as much as the names: some start with a signature that sniffing recognises,
// others are plain text that only the extension can type.
const std::string kIndex = "<!doctype html>\n<html lang=\"en\"><head><title></title></head><body><div id=\"root\"></div></body></html>\n";
const std::string kAbout = "<!DOCTYPE html><html><body>about</body></html>";
const std::string kGuide = "<!doctype html><html><body>guide</body></html>";
const std::string kMain = "import './x.js';\nconsole.log('main');\n";
const std::string kWorker = "self.onmessage = () => {};\n";
const std::string kCss = "body { margin: 0 }\n";
// The s suffix keeps the zero bytes. Without it the literal would be read as a C string, end at
// its first byte and leave only the run of "f".
const std::string kFont = "\0\1\0\0\0\x0A\0\x80"s + std::string(64, 'f');
const std::string kWasm = "\0asm\1\0\0\0"s;
const std::string kPng = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;
const std::string kSvg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>";
const std::string kJson = "{\"a\":1}";
const std::string kNotes = "plain words";

// A lookup that fails ends at the start page, so a test that wants the error answer must leave
// that page out. Two keys have unusual forms for the lookup and typing cases: one holds a space
// and one has no extension.
std::vector<SourceAsset> fixture_files(bool with_index = true) {
  std::vector<SourceAsset> files = {
      {"/about.html", kAbout},
      {"/guide/index.html", kGuide},
      {"/assets/index-Ab12Cd34.js", kMain},
      {"/assets/extract.worker-Q1w2E3r4.mjs", kWorker},
      {"/assets/index-Zx9Yw8Vu.css", kCss},
      {"/assets/Roboto-Regular-Aa11Bb22.ttf", kFont},
      {"/assets/sql-wasm-Cc33Dd44.wasm", kWasm},
      {"/assets/mark-Ee55Ff66.png", kPng},
      {"/assets/logo.svg", kSvg},
      {"/assets/a b.js", "1;"},
      {"/data.json", kJson},
      {"/notes", kNotes},
  };
  if (with_index) files.push_back({"/index.html", kIndex});
  return files;
}

// Compares names with case and takes the first match. The empty optional lets a test tell a
// missing header from one with an empty value.
std::optional<std::string> header(const framework::HttpResponse& response, std::string_view name) {
  for (const auto& h : response.headers)
    if (h.name == name) return h.value;
  return std::nullopt;
}

// Packing compresses the whole set, so the table is built once for the suite and shared. Tests get
// it as const, which keeps one test from changing what the next one sees. The pointer is valid
// only between the suite's set-up and tear-down.
class AssetServing : public testing::Test {
 protected:
  static void SetUpTestSuite() { table_ = std::make_unique<OwnedAssetTable>(pack_assets(fixture_files())); }
  static void TearDownTestSuite() { table_.reset(); }
  static const AssetTable& table() { return table_->table(); }
  static inline std::unique_ptr<OwnedAssetTable> table_;
};

// The query, the fragment and the percent escapes must be dealt with before the lookup, and a
// backslash counts as a slash. A page may be asked for by a shorter name: "/about" gives
// about.html and "/guide/" gives guide/index.html. A path that matches nothing gives the start
// page with status 200, even when it ends in ".js".
TEST_F(AssetServing, ResolvesRequestsAndTypesTheAnswer) {
  // The body is a pointer to one of the shared texts, so a row names its file without copying the
  // bytes. The html flag tells whether a policy header is expected.
  struct Case {
    std::string uri;
    const std::string* body;
    std::string content_type;
    bool html;
  };
  const std::vector<Case> cases = {
      {"tallyquill://localhost/", &kIndex, "text/html", true},
      {"tallyquill://localhost", &kIndex, "text/html", true},
      {"tallyquill://localhost/index.html", &kIndex, "text/html", true},
      {"tallyquill://localhost/?lang=ar#/settings", &kIndex, "text/html", true},
      // No such asset and no variant: the start page, still typed as HTML from its bytes.
      {"tallyquill://localhost/settings", &kIndex, "text/html", true},
      {"tallyquill://localhost/assets/", &kIndex, "text/html", true},
      {"tallyquill://localhost/assets/missing-00000000.js", &kIndex, "text/html", true},
      {"tallyquill://localhost/about", &kAbout, "text/html", true},
      {"tallyquill://localhost/guide/", &kGuide, "text/html", true},
      {"tallyquill://localhost/assets/index-Ab12Cd34.js", &kMain, "text/javascript", false},
      {"tallyquill://localhost/assets/index-Ab12Cd34.js?q#f", &kMain, "text/javascript", false},
      {"tallyquill://localhost/assets/index-Ab12Cd34.js#f?q", &kMain, "text/javascript", false},
      {"tallyquill://localhost/assets/index%2DAb12Cd34.js", &kMain, "text/javascript", false},
      {"tallyquill://localhost/assets%2Findex-Ab12Cd34.js", &kMain, "text/javascript", false},
      {"tallyquill://localhost/assets\\index-Ab12Cd34.js", &kMain, "text/javascript", false},
      {"/assets/index-Ab12Cd34.js", &kMain, "text/javascript", false},
      {"tallyquill://localhost/assets/extract.worker-Q1w2E3r4.mjs", &kWorker, "text/javascript", false},
      {"tallyquill://localhost/assets/index-Zx9Yw8Vu.css", &kCss, "text/css", false},
      {"tallyquill://localhost/assets/Roboto-Regular-Aa11Bb22.ttf", &kFont, "application/font-sfnt", false},
      {"tallyquill://localhost/assets/sql-wasm-Cc33Dd44.wasm", &kWasm, "application/wasm", false},
      {"tallyquill://localhost/assets/mark-Ee55Ff66.png", &kPng, "image/png", false},
      // An SVG is never sniffed (its XML would say text/xml).
      {"tallyquill://localhost/assets/logo.svg", &kSvg, "image/svg+xml", false},
      {"tallyquill://localhost/data.json", &kJson, "application/json", false},
      {"tallyquill://localhost/notes", &kNotes, "application/octet-stream", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto response = serve_asset(table(), c.uri);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, *c.body);
    // An absent header is unequal to every text, so this line also fails when no type was sent.
    EXPECT_EQ(header(response, "Content-Type"), c.content_type);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "tallyquill://localhost");
    EXPECT_EQ(header(response, "Content-Security-Policy").has_value(), c.html);
    // HTML has the policy as its third header and the other types have two. The exact count also
    // catches a header that the lines above don't ask about.
    EXPECT_EQ(response.headers.size(), c.html ? 3U : 2U);
  }
}

TEST_F(AssetServing, PercentDecodingKeepsBadEscapesAndReplacesBadUtf8) {
  // The packed key holds a real space, so this matches only if the escape is decoded before the
  // lookup.
  EXPECT_EQ(serve_asset(table(), "tallyquill://localhost/assets/a%20b.js").body, "1;");
  // "%zz" is not an escape: kept as written, so no asset matches and the start page answers.
  EXPECT_EQ(serve_asset(table(), "tallyquill://localhost/assets/a%zzb.js").body, kIndex);
}

// With no start page to fall back on, a failed lookup becomes a 500 whose text names the decoded
// path without its leading slash and query. The byte FF is not valid UTF-8 and turns into U+FFFD,
// the bytes EF BF BD, while C3 A9 is valid and stays as it is.
TEST(AssetServingWithoutStartPage, AnswersAssetNotFound) {
  const OwnedAssetTable owned(pack_assets(fixture_files(false)));
  struct Case {
    std::string uri;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"tallyquill://localhost/", "asset not found: index.html"},
      {"tallyquill://localhost/settings?x=1", "asset not found: settings"},
      {"tallyquill://localhost/x%FFy", "asset not found: x\xEF\xBF\xBDy"},
      {"tallyquill://localhost/caf%C3%A9", "asset not found: caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto response = serve_asset(owned.table(), c.uri);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(header(response, "Content-Type"), "text/plain");
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "tallyquill://localhost");
    EXPECT_FALSE(header(response, "Content-Security-Policy"));
  }
  // The other assets are still served.
  EXPECT_EQ(serve_asset(owned.table(), "tallyquill://localhost/assets/index-Ab12Cd34.js").body, kMain);
}

// The body's signature decides first, then the extension without regard to case, then
// application/octet-stream. Near misses mark the limits: "<HTML lang" is found behind a byte order
// mark and blanks, but "<html5-like>" is not HTML because the tag name goes on. In "dir.v2/readme"
// the dot belongs to the folder, so the file has no extension.
TEST(ContentType, SniffsTheBodyFirstThenTheRequestedExtension) {
  struct Case {
    std::string path;
    std::string body;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"a.bin", "\xFF\xD8\xFF\xE0rest", "image/jpeg"},
      {"a.bin", "GIF89a....", "image/gif"},
      {"a.bin", "RIFF\0\0\0\0WEBPVP8 "s, "image/webp"},
      {"a.woff2", "wOF2\0\1\0\0"s, "font/woff2"},
      {"a.otf", "OTTO\0\x0A"s, "application/font-sfnt"},
      {"a.bin", "%PDF-1.7", "application/pdf"},
      // A sniffed type wins over the extension.
      {"a.css", "\0asm\1\0\0\0"s, "application/wasm"},
      {"page", "\xEF\xBB\xBF\n  <HTML lang=\"en\">", "text/html"},
      {"page", "<html5-like>", "application/octet-stream"},
      {"icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"feed.xml", "<?xml version=\"1.0\"?><a/>", "text/xml"},
      {"style.CSS", "body{}", "text/css"},
      {"a.csv", "a,b", "text/csv"},
      {"favicon.ico", "not an icon", "image/vnd.microsoft.icon"},
      {"m.mjs", "export {}", "text/javascript"},
      {"d.jsonld", "{}", "application/ld+json"},
      {"v.mp4", "....", "video/mp4"},
      {"r.rtf", "{\\rtf1}", "application/rtf"},
      {"dir.v2/readme", "words", "application/octet-stream"},
      {"", "", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, c.body), c.type) << c.path;
}

TEST(LoadAsset, DecompressesAndRefusesDamagedBytes) {
  // The 300000 equal bytes shrink to a very short stream, so the decoder has to grow its output
  // far beyond the size of its input.
  const OwnedAssetTable owned(pack_assets({{"/index.html", kIndex}, {"/big.js", std::string(300000, 'x')}}));
  EXPECT_EQ(load_asset(owned.table(), "/index.html"), kIndex);
  EXPECT_EQ(load_asset(owned.table(), "/big.js"), std::string(300000, 'x'));
  EXPECT_FALSE(load_asset(owned.table(), "/missing.js"));
  EXPECT_FALSE(load_asset(owned.table(), "index.html"));  // keys carry their leading "/"

  // Damaged entries: not Brotli at all, a stream cut short, bytes after the end, a wrong size record.
  const auto& good = owned.packed().assets;
  // Taken as a copy to build the damaged streams from. The search result is used without a check,
  // which holds because "/index.html" was packed above.
  const auto index_stream = std::ranges::find(good, "/index.html", &PackedAsset::key)->compressed;
  const std::string garbage = "\xFF\xFF\xFF\xFF not brotli";
  const std::string cut = index_stream.substr(0, index_stream.size() / 2);
  const std::string trailing = index_stream + "junk";
  // The span only points into the string. The strings passed in must therefore be named variables
  // that live as long as the damaged table is read; a temporary would leave the span dangling.
  auto bytes = [](const std::string& s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  AssetTableParts parts;
  // The cut and trailing entries record the true size of the page, so they can be refused only for
  // their streams. The last entry is the reverse, a whole stream with a wrong size.
  parts.entries = {{"/garbage", bytes(garbage), 10},
                   {"/cut", bytes(cut), kIndex.size()},
                   {"/trailing", bytes(trailing), kIndex.size()},
                   {"/short-record", bytes(index_stream), 1}};
  const AssetTable damaged(std::move(parts));
  EXPECT_FALSE(load_asset(damaged, "/garbage"));
  EXPECT_FALSE(load_asset(damaged, "/cut"));
  EXPECT_FALSE(load_asset(damaged, "/trailing"));
  // The recorded size does not limit the result: a stream that ends properly is returned whole,
  // although its record says 1.
  EXPECT_EQ(load_asset(damaged, "/short-record"), kIndex);
  // Nothing decodes, not even a start page: the request ends in the 500 answer.
  EXPECT_EQ(serve_asset(damaged, "tallyquill://localhost/garbage").status, 500);
}

// The keys are ordered as if written in lower case, so alpha comes before Zeta. Plain byte order
// would put "Z" (5A) before "a" (61).
TEST(AssetPacking, OrdersKeysWithoutRegardToCaseAndHashesScripts) {
  const auto packed = pack_assets({{"/pdfjs-wasm/b.js", "b"},
                                   {"/assets/Zeta.js", "z"},
                                   {"/assets/alpha.mjs", "a"},
                                   {"/assets/alpha.css", "c"},
                                   {"/index.html", kIndex}});
  std::vector<std::string> keys;
  for (const auto& a : packed.assets) keys.push_back(a.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/alpha.css", "/assets/alpha.mjs", "/assets/Zeta.js", "/index.html",
                                            "/pdfjs-wasm/b.js"}));
  // The hashes follow the key order and cover both .js and .mjs: alpha.mjs gives "a", Zeta.js
  // gives "z" and b.js gives "b". The style sheet adds none.
  EXPECT_EQ(packed.script_hashes,
            (std::vector<std::string>{sha256_source("a"), sha256_source("z"), sha256_source("b")}));
  ASSERT_EQ(packed.pages.size(), 1U);
  EXPECT_EQ(packed.pages[0].page, "/index.html");
  // The page is listed even though it has nothing inline, so its two lists are empty rather than
  // absent.
  EXPECT_TRUE(packed.pages[0].script_hashes.empty());
  EXPECT_TRUE(packed.pages[0].style_hashes.empty());

  // Known answer: SHA-256("abc"), standard Base64 with its "=" fill.
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // The 32 hash bytes make 44 Base64 characters; "sha256-" adds 7 and the two quotes add 2, which
  // gives 53.
  EXPECT_EQ(sha256_source("abc").size(), 53U);
}

// A script counts only if its code stands in the page: the one with src, the one inside a comment
// and the <scripted-element> tag must give no hash. The ">" in the quoted attribute must not end
// the tag, or the hashed text would begin with "b'>" instead of "inline()".
TEST(AssetPacking, FindsInlineScriptsAndStylesOfAPage) {
  const std::string html =
      "<!doctype html><html><head>"
      "<script type=\"module\" crossorigin src=\"/assets/index-Ab12Cd34.js\"></script>"
      "<!-- <script>commented()</script> -->"
      "<SCRIPT data-x='a>b'>inline()</SCRIPT>"
      "<style>p{color:red}</style>"
      "<link rel=\"stylesheet\" href=\"/assets/x.css\">"
      "<script>\n  second();\n</script>"
      "</head><body><scripted-element></scripted-element></body></html>";
  const auto own = inline_hashes(html);
  // The line breaks are part of the hashed text, because a browser hashes the content of the
  // element exactly as it is written.
  EXPECT_EQ(own.scripts, (std::vector<std::string>{sha256_source("inline()"), sha256_source("\n  second();\n")}));
  EXPECT_EQ(own.styles, (std::vector<std::string>{sha256_source("p{color:red}")}));
}

TEST(AssetPacking, ReusesCachedStreamsOnlyWhenTheyDecodeToTheSameBytes) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that overlap apart. The folder is removed first because an id
  // can come back, and leftover streams would upset the counts below.
  const auto cache = fs::temp_directory_path() / ("tq-asset-cache-" + std::to_string(::getpid()));
  fs::remove_all(cache);
  const PackOptions options{.cache_folder = cache};
  const std::vector<SourceAsset> first = {{"/index.html", kIndex}, {"/assets/a.js", "one"}, {"/assets/b.js", "two"}};
  (void)pack_assets(first, options);
  // One stream for each file and nothing else in the folder; the count at the end relies on this.
  ASSERT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 3);

  // Damage every cached stream: the next pack must notice and compress again.
  for (const auto& entry : fs::directory_iterator(cache)) std::ofstream(entry.path(), std::ios::trunc) << "junk";
  const OwnedAssetTable again(pack_assets(first, options));
  // Loading is the real proof: a "junk" stream taken from the cache unseen would not decode, and
  // the asset would be missing.
  for (const auto& source : first) EXPECT_EQ(load_asset(again.table(), source.key), source.bytes) << source.key;

  // A file that left the web build leaves the cache too.
  (void)pack_assets({{"/index.html", kIndex}, {"/assets/a.js", "one"}}, options);
  EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 2);
  fs::remove_all(cache);
}

#ifdef TQ_WEB_DIST_DIR
// The table the build linked in is exactly the web build output it was made from.
TEST(EmbeddedAssetTable, MatchesTheWebBuildOutput) {
  auto files = read_asset_folder(TQ_WEB_DIST_DIR);
  // The next lines read through the result, so a folder that can't be read has to stop the test
  // here.
  ASSERT_TRUE(files) << files.error();
  const auto& table = embedded_asset_table();

  // The map keeps its keys in byte order, so the disk keys come out sorted. The embedded keys
  // follow the table's own order and need a sort before the two lists can be compared.
  std::map<std::string, std::string> on_disk;
  for (auto& f : *files) on_disk.emplace(f.key, std::move(f.bytes));
  std::vector<std::string> embedded_keys;
  for (const auto& e : table.entries()) embedded_keys.emplace_back(e.key);
  std::vector<std::string> disk_keys;
  for (const auto& [key, bytes] : on_disk) disk_keys.push_back(key);
  std::ranges::sort(embedded_keys);
  EXPECT_EQ(embedded_keys, disk_keys) << "rebuild the host after the web build";

  std::vector<std::string> script_keys;
  for (const auto& [key, bytes] : on_disk) {
    SCOPED_TRACE(key);
    const auto* entry = table.find(key);
    // Stops before the pointer is used; the key comparison above only reports a difference and
    // lets the test go on.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->size, bytes.size());
    // Compression can add a few bytes to a file that doesn't shrink, so a stream may be up to 63
    // bytes longer than its file.
    EXPECT_LT(entry->compressed.size(), bytes.size() + 64);
    EXPECT_EQ(load_asset(table, key), bytes);
    if (key.ends_with(".js") || key.ends_with(".mjs")) script_keys.push_back(key);
  }

  // Script hashes: recomputed from the files, in path order without regard to case.
  std::ranges::sort(script_keys, [](const std::string& a, const std::string& b) {
    // Works on copies, because the keys must keep their spelling for the lookup in on_disk below.
    std::string la = a, lb = b;
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 7F.
    std::ranges::transform(la, la.begin(), [](unsigned char c) { return std::tolower(c); });
    std::ranges::transform(lb, lb.begin(), [](unsigned char c) { return std::tolower(c); });
    return la < lb;
  });
  std::vector<std::string> expected_hashes;
  // Indexing the map would add an empty entry for an unknown key, but these keys were all
  // collected from it.
  for (const auto& key : script_keys) expected_hashes.push_back(sha256_source(on_disk[key]));
  const std::vector<std::string> embedded_hashes(table.script_hashes().begin(), table.script_hashes().end());
  // Two empty lists would be equal, so a build without scripts has to be caught here.
  EXPECT_FALSE(expected_hashes.empty());
  EXPECT_EQ(embedded_hashes, expected_hashes);

  // The start page's one inline script sets the stored theme before the first paint; the policy
  // admits it by its hash and nothing else inline.
  const auto* start = table.page_hashes("/index.html");
  ASSERT_NE(start, nullptr);
  // Asserted rather than expected, because front() below needs an element.
  ASSERT_EQ(start->script_hashes.size(), 1u);
  EXPECT_TRUE(start->style_hashes.empty());
  // The page comes from the disk and the hash from the linked table, so the policy fits only if
  // both belong to the same build.
  const auto policy = csp_header_for(content_security_policy(), table, "/index.html", on_disk["/index.html"]);
  EXPECT_NE(policy.header.find(std::string(start->script_hashes.front())), std::string::npos) << policy.header;
}

// The asset names are matched only up to "index-", so a build that changes the rest of the name
// doesn't break the test.
TEST(EmbeddedAssetTable, StartPageIsTheWebUiEntry) {
  const auto response = serve_asset("tallyquill://localhost/");
  ASSERT_EQ(response.status, 200);
  const auto& page = response.body;
  EXPECT_TRUE(page.starts_with("<!doctype html>")) << page;
  for (const auto* part : {"<html lang=\"en\" dir=\"ltr\">", "<title></title>", "<link rel=\"icon\" href=\"data:,\"",
                           "<div id=\"root\"></div>", "<script type=\"module\" crossorigin src=\"/assets/index-",
                           "<link rel=\"stylesheet\" crossorigin href=\"/assets/index-"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  // A page that still names the source entry was taken over without being built.
  EXPECT_EQ(page.find("/src/main.tsx"), std::string::npos);
}
#endif

}  // namespace
}  // namespace tq::config
