#pragma once
// Turning the web build's files into an asset table: Brotli at maximum quality, the script hashes
// and the per-page inline hashes. The build's packer tool writes the result into the program;
// tests and benchmarks pack small tables in memory with the very same code.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.hpp"

namespace tq::config {

struct SourceAsset {
  std::string key;    // "/assets/index-XXXXXXXX.js"
  std::string bytes;  // the file as the web build wrote it
};

struct PackedAsset {
  std::string key;
  std::string compressed;  // one Brotli stream
  std::size_t size = 0;    // uncompressed
};

struct PackedPage {
  std::string page;
  std::vector<std::string> script_hashes;
  std::vector<std::string> style_hashes;
};

struct PackedAssets {
  std::vector<PackedAsset> assets;  // in key order, compared without regard to letter case
  std::vector<std::string> script_hashes;
  std::vector<PackedPage> pages;
};

// "'sha256-" + standard Base64 (with "=" fill) of the SHA-256 digest + "'".
[[nodiscard]] std::string sha256_source(std::string_view bytes);

// Assets whose key ends in ".js" or ".mjs".
[[nodiscard]] bool is_script_key(std::string_view key) noexcept;

// Key order for the table and the script hashes: ASCII letters compared without regard to case;
// keys equal that way fall back to plain byte order so the order is total.
[[nodiscard]] bool key_before(std::string_view a, std::string_view b) noexcept;

struct InlineHashes {
  std::vector<std::string> scripts;  // every <script> without a src attribute
  std::vector<std::string> styles;   // every <style>
};
[[nodiscard]] InlineHashes inline_hashes(std::string_view html);

struct PackOptions {
  // Where compressed streams are kept between builds, by content: maximum-quality Brotli takes
  // seconds per megabyte, and most files of a new web build are unchanged. Empty: no cache.
  std::filesystem::path cache_folder;
};

// Compresses every source (in parallel), orders the table and computes every hash.
[[nodiscard]] PackedAssets pack_assets(std::vector<SourceAsset> sources, const PackOptions& options = {});

// Every regular file below `folder`, keyed "/" + its relative path with "/" separators.
[[nodiscard]] std::expected<std::vector<SourceAsset>, std::string> read_asset_folder(const std::filesystem::path& folder);

// A packed table that owns its bytes, for tests and benchmarks.
class OwnedAssetTable {
 public:
  explicit OwnedAssetTable(PackedAssets packed);
  [[nodiscard]] const AssetTable& table() const noexcept { return *table_; }
  [[nodiscard]] const PackedAssets& packed() const noexcept { return packed_; }

 private:
  PackedAssets packed_;
  std::unique_ptr<AssetTable> table_;
};

}  // namespace tq::config
