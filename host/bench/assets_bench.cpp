// Serving the embedded web UI: each request decompresses its asset anew. Measured against handing
// out the same bytes stored uncompressed (a plain copy), for the largest asset and for all of them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/asset_serving.hpp"
#include "config/asset_table.hpp"

namespace {

using tq::config::AssetEntry;
using tq::config::embedded_asset_table;

const AssetEntry& largest_asset() {
  const auto entries = embedded_asset_table().entries();
  return *std::ranges::max_element(entries, {}, &AssetEntry::size);
}

std::string uri_of(const AssetEntry& entry) { return std::string(tq::config::kAssetOrigin) + std::string(entry.key); }

// The uncompressed copies the baseline reads; made once, outside the timed loops.
const std::vector<std::string>& uncompressed() {
  static const std::vector<std::string> copies = [] {
    std::vector<std::string> out;
    for (const auto& e : embedded_asset_table().entries())
      out.push_back(tq::config::load_asset(embedded_asset_table(), e.key).value_or(""));
    return out;
  }();
  return copies;
}

void set_sizes(benchmark::State& state, std::size_t uncompressed_bytes, std::size_t compressed_bytes, std::size_t files) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_bytes));
  state.counters["uncompressed_bytes"] = static_cast<double>(uncompressed_bytes);
  state.counters["compressed_bytes"] = static_cast<double>(compressed_bytes);
  state.counters["files"] = static_cast<double>(files);
}

void BM_ServeLargestAsset(benchmark::State& state) {
  const auto& entry = largest_asset();
  const auto uri = uri_of(entry);
  for (auto _ : state) {
    auto response = tq::config::serve_asset(uri);
    benchmark::DoNotOptimize(response.body.data());
  }
  set_sizes(state, entry.size, entry.compressed.size(), 1);
  state.SetLabel(std::string(entry.key));
}

void BM_CopyLargestUncompressed(benchmark::State& state) {
  const auto& entry = largest_asset();
  const auto index = static_cast<std::size_t>(&entry - embedded_asset_table().entries().data());
  const auto& bytes = uncompressed()[index];
  for (auto _ : state) {
    std::string body(bytes);
    benchmark::DoNotOptimize(body.data());
  }
  set_sizes(state, entry.size, entry.compressed.size(), 1);
  state.SetLabel(std::string(entry.key));
}

void BM_ServeAllAssets(benchmark::State& state) {
  std::vector<std::string> uris;
  std::size_t total = 0;
  std::size_t compressed = 0;
  for (const auto& e : embedded_asset_table().entries()) {
    uris.push_back(uri_of(e));
    total += e.size;
    compressed += e.compressed.size();
  }
  for (auto _ : state)
    for (const auto& uri : uris) {
      auto response = tq::config::serve_asset(uri);
      benchmark::DoNotOptimize(response.body.data());
    }
  set_sizes(state, total, compressed, uris.size());
}

void BM_CopyAllUncompressed(benchmark::State& state) {
  std::size_t total = 0;
  std::size_t compressed = 0;
  for (const auto& e : embedded_asset_table().entries()) {
    total += e.size;
    compressed += e.compressed.size();
  }
  for (auto _ : state)
    for (const auto& bytes : uncompressed()) {
      std::string body(bytes);
      benchmark::DoNotOptimize(body.data());
    }
  set_sizes(state, total, compressed, uncompressed().size());
}

BENCHMARK(BM_ServeLargestAsset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLargestUncompressed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeAllAssets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAllUncompressed)->Unit(benchmark::kMicrosecond);

}  // namespace
