#include "config/asset_table.hpp"

#include <utility>

namespace tq::config {

AssetTable::AssetTable(AssetTableParts parts)
    : entries_(std::move(parts.entries)),
      script_hashes_(std::move(parts.script_hashes)),
      pages_(std::move(parts.pages)) {
  index_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
}

const AssetEntry* AssetTable::find(std::string_view key) const noexcept {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

const PageHashes* AssetTable::page_hashes(std::string_view page) const noexcept {
  for (const auto& p : pages_)
    if (p.page == page) return &p;
  return nullptr;
}

}  // namespace tq::config
