/*
 * Turns a folder of web files into compressed assets and the hashes that go with them.
 * read_asset_folder produces the sources, pack_assets sorts them, compresses them on several
 * threads with an optional cache on disk, and collects hashes of script files and of inline
 * scripts and styles. OwnedAssetTable then takes the packed result and builds a lookup table over
 * the storage it keeps. Sorting comes before the cache names and the compression, because these
 * match sources, cache files and results by index.
 */
#include "config/asset_packing.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <compare>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>

#include "config/asset_compression.hpp"
#include "config/asset_text.hpp"

namespace tq::config {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), ascii_lower);
  return out;
}

// Goes by the file extension without regard to case, so "/A.JS" counts as text; an extension not
// listed, such as ".png", gets the generic mode. The result also becomes part of the cache file's
// name in pack_assets.
CompressionHint hint_for(std::string_view key) {
  const auto name = lower(key);
  for (const auto* ext : {".js", ".mjs", ".css", ".html", ".svg", ".json", ".txt"})
    if (name.ends_with(ext)) return CompressionHint::text;
  for (const auto* ext : {".ttf", ".otf", ".woff", ".woff2"})
    if (name.ends_with(ext)) return CompressionHint::font;
  return CompressionHint::generic;
}

using Sha256 = std::array<unsigned char, crypto_hash_sha256_BYTES>;

Sha256 sha256(std::string_view bytes) {
  // sodium_init returns 1 when the library is already set up, so repeated calls are fine and only
  // a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  Sha256 digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return digest;
}

std::string sha256_hex(std::string_view bytes) {
  const auto digest = sha256(bytes);
  // Two digits per byte and the closing zero: 32 * 2 + 1 = 65 characters.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest.data(), digest.size());
  return hex;
}

// No value when the file cannot be opened or reading breaks off; compressed_stream treats both as
// a cache miss.
std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The stream for one file, from the cache when it holds one that decodes back to exactly these bytes.
std::string compressed_stream(const SourceAsset& source, const std::filesystem::path& cache_file) {
  const auto hint = hint_for(source.key);
  // An empty path is how pack_assets says that no cache is in use.
  if (cache_file.empty()) return brotli_compress(source.bytes, hint);
  if (auto cached = read_file(cache_file)) {
    const std::span<const std::uint8_t> stream(reinterpret_cast<const std::uint8_t*>(cached->data()), cached->size());
    // A damaged cache file decodes to no value or to other bytes, neither of which equals the
    // source, so it is compressed anew and replaced below.
    if (brotli_decompress(stream, source.bytes.size()) == source.bytes) return std::move(*cached);
  }
  auto stream = brotli_compress(source.bytes, hint);
  // Written aside and renamed, so an interrupted build never leaves half a stream behind.
  auto partial = cache_file;
  // The name differs only by its suffix, so the file lies in the same folder and the rename does
  // not cross file systems.
  partial += ".partial";
  {
    // The enclosing block closes the file, and so flushes it, before the rename.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(stream.data(), static_cast<std::streamsize>(stream.size()));
  }
  // A failed rename costs only the cache entry: the stream in memory is returned anyway, and the
  // next build compresses again.
  std::error_code ignored;
  std::filesystem::rename(partial, cache_file, ignored);
  return stream;
}

// The position just after a tag's closing ">", skipping quoted attribute values.
std::size_t end_of_tag(std::string_view html, std::size_t from) {
  // Holds the quote character while inside a quoted value and 0 outside, so the first ">" in
  // `data-x="a>b">` does not end the tag. A tag that never closes ends with the text.
  char quote = 0;
  for (std::size_t i = from; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return html.size();
}

// Walks the tag name by name and steps over the values, so `data-x="src"` does not count as having
// "src", nor does "data-src". `name` must be given in lower case, because only the tag's side is
// folded.
bool has_attribute(std::string_view tag, std::string_view name) {
  // tag: the text between the element name and ">", e.g. ` type="module" src="/x.js"`.
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (ascii_space(tag[i]) || tag[i] == '/')) ++i;
    const auto start = i;
    while (i < tag.size() && !ascii_space(tag[i]) && tag[i] != '=' && tag[i] != '>' &&
           tag[i] != '/')
      ++i;
    if (lower(tag.substr(start, i - start)) == name) return true;
    while (i < tag.size() && ascii_space(tag[i])) ++i;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && ascii_space(tag[i])) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const char quote = tag[i];
        const auto close = tag.find(quote, i + 1);
        // A quoted value without its closing quote swallows the rest of the tag.
        i = close == std::string_view::npos ? tag.size() : close + 1;
      } else {
        while (i < tag.size() && !ascii_space(tag[i]) && tag[i] != '>') ++i;
      }
    }
    // Guarantees progress when no name was found at this position, for example at a stray ">";
    // otherwise the loop could stand still.
    if (i == start) ++i;
  }
  return false;
}

}  // namespace

// Gives the form a Content-Security-Policy uses for a hash source, single quotes included. That
// form takes standard base64 with padding, hence the ORIGINAL variant; 32 bytes become 44
// characters.
std::string sha256_source(std::string_view bytes) {
  const auto digest = sha256(bytes);
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest.data(), digest.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string source = "'sha256-";
  source += base64;
  source += '\'';
  return source;
}

bool is_script_key(std::string_view key) noexcept { return key.ends_with(".js") || key.ends_with(".mjs"); }

// Compares without regard to ASCII case first and by raw bytes on a tie, so different keys never
// count as equal: "/a.js" comes before "/B.js", and "/A.js" before "/a.js". The unsigned casts
// place bytes from 0x80 up after ASCII.
bool key_before(std::string_view a, std::string_view b) noexcept {
  const auto folded = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(ascii_lower(x)) <=> static_cast<unsigned char>(ascii_lower(y));
  });
  return folded != 0 ? folded < 0 : a < b;
}

InlineHashes inline_hashes(std::string_view html) {
  InlineHashes hashes;
  // Tags are searched in the folded copy, but the hashes are taken from `html` itself. Folding
  // replaces byte by byte, so a position in one is valid in the other.
  const auto text = lower(html);
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    // Skips comments whole, so a script inside one yields no hash. A comment that is never closed
    // ends the scan.
    if (text.compare(at, 4, "<!--") == 0) {
      const auto close = text.find("-->", at + 4);
      at = close == std::string::npos ? text.size() : close + 3;
      continue;
    }
    std::string_view element;
    for (std::string_view name : {"script", "style"}) {
      const auto after = at + 1 + name.size();
      // The character after the name must end it, so "<scripted>" is not taken for a script.
      if (text.compare(at + 1, name.size(), name) == 0 && after < text.size() &&
          (ascii_space(text[after]) || text[after] == '>' || text[after] == '/'))
        element = name;
    }
    if (element.empty()) {
      ++at;
      continue;
    }
    const auto attributes_start = at + 1 + element.size();
    const auto content_start = end_of_tag(text, attributes_start);
    // The attributes without the closing ">". For `<script src="/x.js">` they start at 7 and the
    // content at 20, which leaves the 12 characters ` src="/x.js"`.
    const auto tag = std::string_view(html).substr(attributes_start, content_start - 1 - attributes_start);
    // The content runs to the first matching end tag, even one within a string of the script, as
    // in browsers. Without an end tag it runs to the end of the page.
    const auto close = text.find("</" + std::string(element), content_start);
    const auto content_end = close == std::string::npos ? text.size() : close;
    const auto content = html.substr(content_start, content_end - content_start);
    // Style elements are always hashed. A script with "src" is left out, because the browser runs
    // the file it names and not the text inside the element.
    if (element == "style")
      hashes.styles.push_back(sha256_source(content));
    else if (!has_attribute(tag, "src"))
      hashes.scripts.push_back(sha256_source(content));
    at = content_end;
  }
  return hashes;
}

// Works on its own copy of the sources, so sorting does not touch the caller's list. The assets,
// script hashes and pages in the result all follow the sorted order.
PackedAssets pack_assets(std::vector<SourceAsset> sources, const PackOptions& options) {
  namespace fs = std::filesystem;
  std::ranges::sort(sources, [](const SourceAsset& a, const SourceAsset& b) { return key_before(a.key, b.key); });

  // Without a cache folder these paths stay empty, which switches the cache off in
  // compressed_stream.
  std::vector<fs::path> cache_files(sources.size());
  if (!options.cache_folder.empty()) {
    std::error_code ignored;
    fs::create_directories(options.cache_folder, ignored);
    // Named after the content and the hint, so a changed file or another mode gets another name: a
    // text file becomes 64 hex digits followed by "-1.br". Reordering CompressionHint would change
    // these names.
    for (std::size_t i = 0; i < sources.size(); ++i)
      cache_files[i] = options.cache_folder / (sha256_hex(sources[i].bytes) + "-" +
                                               std::to_string(static_cast<int>(hint_for(sources[i].key))) + ".br");
  }

  PackedAssets packed;
  // Sized in advance so that each worker writes to its own element and the vector never moves
  // while they run.
  packed.assets.resize(sources.size());
  {
    // The files are independent; compress them side by side.
    std::atomic<std::size_t> next{0};
    // Declared after `next`, so at the end of the block the threads are joined before the counter
    // goes away. The code after the block therefore sees finished assets.
    std::vector<std::jthread> workers;
    // hardware_concurrency may report 0, so at least one worker is started. The + 1 keeps the
    // upper bound from falling below 1 when there are no sources; 16 cores and 3 files give 4
    // workers.
    const auto count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, sources.size() + 1);
    for (std::size_t w = 0; w < count; ++w)
      workers.emplace_back([&] {
        // The atomic increment hands an index to one worker only; a worker stops when its index is
        // past the last source.
        for (auto i = next++; i < sources.size(); i = next++)
          packed.assets[i] = {sources[i].key, compressed_stream(sources[i], cache_files[i]), sources[i].bytes.size()};
      });
  }

  if (!options.cache_folder.empty()) {
    // Keep only what this build used, so the cache does not grow with every web build.
    std::error_code error;
    // Also clears leftover ".partial" files. The folder must belong to this cache alone, since
    // other files in it are deleted too.
    for (const auto& entry : fs::directory_iterator(options.cache_folder, error))
      if (std::ranges::find(cache_files, entry.path()) == cache_files.end()) fs::remove(entry.path(), error);
  }

  for (const auto& source : sources) {
    // Script files are hashed as a whole here, while the inline scripts and styles of a page are
    // kept with that page.
    if (is_script_key(source.key)) packed.script_hashes.push_back(sha256_source(source.bytes));
    if (source.key.ends_with(".html")) {
      auto own = inline_hashes(source.bytes);
      packed.pages.push_back({source.key, std::move(own.scripts), std::move(own.styles)});
    }
  }
  return packed;
}

// A key is "/" plus the path relative to the folder with forward slashes, so assets/app.js gives
// "/assets/app.js". The sources come in the order the file system lists them; pack_assets does the
// sorting.
std::expected<std::vector<SourceAsset>, std::string> read_asset_folder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  // Messages are appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "text" + string.
  auto failure = [](std::string_view what, const fs::path& path, std::string_view detail = {}) {
    std::string message(what);
    message += path.string();
    message += detail;
    return std::unexpected(std::move(message));
  };
  std::error_code error;
  if (!fs::is_directory(folder, error)) return failure("not a folder: ", folder);

  std::vector<SourceAsset> sources;
  // increment(error) reports a failure without throwing and ends the loop, so the message comes
  // from the check after it.
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without the end-of-file bit, and so is
    // reported here.
    if (!in.good() && !in.eof()) return failure("cannot read ", it->path());
    std::string key(1, '/');
    key += it->path().lexically_relative(folder).generic_string();
    sources.push_back({std::move(key), std::move(bytes)});
  }
  if (error) return failure("cannot list ", folder, ": " + error.message());
  return sources;
}

// The table's entries point at the compressed bytes held in packed_ and do not copy them. So
// packed_ is taken over first and must stay unchanged as long as table_ is in use.
OwnedAssetTable::OwnedAssetTable(PackedAssets packed) : packed_(std::move(packed)) {
  AssetTableParts parts;
  for (const auto& asset : packed_.assets)
    parts.entries.push_back({asset.key,
                             {reinterpret_cast<const std::uint8_t*>(asset.compressed.data()), asset.compressed.size()},
                             asset.size});
  for (const auto& hash : packed_.script_hashes) parts.script_hashes.push_back(hash);
  for (const auto& page : packed_.pages) {
    PageHashes own{page.page, {}, {}};
    for (const auto& h : page.script_hashes) own.script_hashes.push_back(h);
    for (const auto& h : page.style_hashes) own.style_hashes.push_back(h);
    parts.pages.push_back(std::move(own));
  }
  table_ = std::make_unique<AssetTable>(std::move(parts));
}

}  // namespace tq::config
