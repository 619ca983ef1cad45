/*
 * Keeps the entries in a fixed vector whose positions serve twice: the key index maps to them, and
 * each picks the slot where that entry's decompressed bytes are kept.
 */
#include "config/asset_table.hpp"

#include <utility>

#include "config/asset_compression.hpp"

namespace tq::config {

AssetTable::AssetTable(AssetTableParts parts)
    : entries_(std::move(parts.entries)),
      script_hashes_(std::move(parts.script_hashes)),
      pages_(std::move(parts.pages)),
      decompressed_(std::make_unique<Decompressed[]>(entries_.size())) {
  index_.reserve(entries_.size());
  // For a duplicate key, emplace keeps the first entry.
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
}

const AssetEntry* AssetTable::find(std::string_view key) const noexcept {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

const std::string* AssetTable::decompressed(const AssetEntry& entry) const {
  const auto index = static_cast<std::size_t>(&entry - entries_.data());
  if (index >= entries_.size()) return nullptr;
  auto& slot = decompressed_[index];
  // Concurrent first callers wait for one decompression; a result without bytes is kept as well,
  // so a bad stream is not tried again.
  std::call_once(slot.once, [&] { slot.bytes = brotli_decompress(entry.compressed, entry.size); });
  return slot.bytes ? &*slot.bytes : nullptr;
}

const PageHashes* AssetTable::page_hashes(std::string_view page) const noexcept {
  for (const auto& p : pages_)
    if (p.page == page) return &p;
  return nullptr;
}

}  // namespace tq::config
