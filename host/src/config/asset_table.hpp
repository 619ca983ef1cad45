#pragma once
// The web UI's files as the program carries them: every file of the web build, Brotli-compressed,
// keyed by its absolute request path ("/index.html", "/assets/index-XXXXXXXX.js"), together with
// the script hashes and the per-page hash table the content security policy is built from.
//
// The table is a read-only view: the embedded table points into the blob the build linked in,
// and a test table points into storage its owner keeps alive (see asset_packing.hpp). Beside it,
// the table keeps each asset's bytes once they have been decompressed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tq::config {

struct AssetEntry {
  std::string_view key;                      // "/" + path inside the web build, "/" separators
  std::span<const std::uint8_t> compressed;  // one Brotli stream
  std::size_t size = 0;                      // bytes once decompressed
};

// The hashes of one HTML page's own inline scripts and styles ("'sha256-…'" sources).
struct PageHashes {
  std::string_view page;  // asset key of the page, "/index.html"
  std::vector<std::string_view> script_hashes;
  std::vector<std::string_view> style_hashes;
};

struct AssetTableParts {
  std::vector<AssetEntry> entries;
  // One "'sha256-<base64>'" source per script asset (".js", ".mjs"), in the order of the
  // assets' paths compared without regard to letter case.
  std::vector<std::string_view> script_hashes;
  std::vector<PageHashes> pages;
};

class AssetTable {
 public:
  explicit AssetTable(AssetTableParts parts);

  AssetTable(const AssetTable&) = delete;  // the index holds views into entries_
  AssetTable& operator=(const AssetTable&) = delete;
  AssetTable(AssetTable&&) = delete;
  AssetTable& operator=(AssetTable&&) = delete;

  // Constant time, no allocation.
  [[nodiscard]] const AssetEntry* find(std::string_view key) const noexcept;
  [[nodiscard]] std::span<const AssetEntry> entries() const noexcept { return entries_; }
  [[nodiscard]] std::span<const std::string_view> script_hashes() const noexcept { return script_hashes_; }
  // Null when the page has no entry in the per-page table.
  [[nodiscard]] const PageHashes* page_hashes(std::string_view page) const noexcept;
  // One of this table's entries, decompressed: on its first request, then kept for the life of the
  // table, as a page asks for the same scripts, styles and fonts at every load. Null when its bytes
  // do not decompress. Safe to call from any thread.
  [[nodiscard]] const std::string* decompressed(const AssetEntry& entry) const;

 private:
  struct Decompressed {
    std::once_flag once;
    std::optional<std::string> bytes;
  };

  std::vector<AssetEntry> entries_;
  std::vector<std::string_view> script_hashes_;
  std::vector<PageHashes> pages_;
  std::unordered_map<std::string_view, std::size_t> index_;
  std::unique_ptr<Decompressed[]> decompressed_;
};

// The table the build made from the web build output and linked into the program. Built on first
// use; constant for the life of the process.
const AssetTable& embedded_asset_table();

}  // namespace tq::config
