// Serving the embedded web UI: an asset's first request decompresses it, later ones hand out the
// kept bytes. Both measured against handing out the same bytes stored uncompressed (a plain
// copy), for the page's main script and for all assets.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/asset_compression.hpp"
#include "config/asset_serving.hpp"
#include "config/asset_table.hpp"

namespace {

using tq::config::AssetEntry;
using tq::config::embedded_asset_table;

// The page's main script, the one every start asks for first ("/assets/index-<hash>.js").
const AssetEntry& main_script() {
  // The returned reference points into the table's own entries, not into this local view of them.
  // BM_CopyMainScriptUncompressed relies on that to work out the entry's index. The table is
  // expected to hold a script of this name.
  const auto entries = embedded_asset_table().entries();
  return *std::ranges::find_if(entries, [](const AssetEntry& e) {
    return e.key.starts_with("/assets/index-") && e.key.ends_with(".js");
  });
}

// Keys begin with "/", so the origin and the key join without a separator between them.
std::string uri_of(const AssetEntry& entry) { return std::string(tq::config::kAssetOrigin) + std::string(entry.key); }

// The uncompressed copies the baseline reads; made once, outside the timed loops.
const std::vector<std::string>& uncompressed() {
  // Built by the first call and kept until the program ends. The copies stand in table order, so
  // an entry's index in the table is also the index of its copy here.
  static const std::vector<std::string> copies = [] {
    std::vector<std::string> out;
    // An asset that cannot be loaded still takes a slot, as an empty string, which keeps the later
    // indices in step with the table.
    for (const auto& e : embedded_asset_table().entries())
      out.push_back(tq::config::load_asset(embedded_asset_table(), e.key).value_or(""));
    return out;
  }();
  return copies;
}

// Call this after the timed loop, because state.iterations() counts the passes already made.
// Throughput is based on the uncompressed size in all the benchmarks, which makes their rates
// comparable: 1000 passes over a 500,000-byte script count as 500,000,000 bytes, however small its
// compressed form is.
void set_sizes(benchmark::State& state, std::size_t uncompressed_bytes, std::size_t compressed_bytes, std::size_t files) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_bytes));
  state.counters["uncompressed_bytes"] = static_cast<double>(uncompressed_bytes);
  state.counters["compressed_bytes"] = static_cast<double>(compressed_bytes);
  state.counters["files"] = static_cast<double>(files);
}

// What an asset's first request costs.
void BM_DecompressMainScript(benchmark::State& state) {
  const auto& entry = main_script();
  for (auto _ : state) {
    // The recorded size is passed as the hint, so the first buffer already has room for the whole
    // result and the time holds no regrowth.
    auto bytes = tq::config::brotli_decompress(entry.compressed, entry.size);
    // Keeps the compiler from dropping work whose result is otherwise unused.
    benchmark::DoNotOptimize(bytes->data());
  }
  set_sizes(state, entry.size, entry.compressed.size(), 1);
  state.SetLabel(std::string(entry.key));
}

void BM_ServeMainScript(benchmark::State& state) {
  const auto& entry = main_script();
  const auto uri = uri_of(entry);
  // Made before the loop so that the decompression it may trigger stays out of the measured time.
  benchmark::DoNotOptimize(tq::config::serve_asset(uri));  // its first request
  for (auto _ : state) {
    auto response = tq::config::serve_asset(uri);
    benchmark::DoNotOptimize(response.body.data());
  }
  set_sizes(state, entry.size, entry.compressed.size(), 1);
  state.SetLabel(std::string(entry.key));
}

void BM_CopyMainScriptUncompressed(benchmark::State& state) {
  const auto& entry = main_script();
  // The distance from the start of the table's array gives the entry's index, which picks the
  // matching copy in uncompressed().
  const auto index = static_cast<std::size_t>(&entry - embedded_asset_table().entries().data());
  // Bound before the loop, so making the copies is not part of this measurement.
  const auto& bytes = uncompressed()[index];
  for (auto _ : state) {
    // A fresh string per pass: one allocation and one copy, the cost that serving is compared
    // with.
    std::string body(bytes);
    benchmark::DoNotOptimize(body.data());
  }
  set_sizes(state, entry.size, entry.compressed.size(), 1);
  state.SetLabel(std::string(entry.key));
}

void BM_DecompressAllAssets(benchmark::State& state) {
  std::size_t total = 0;
  std::size_t compressed = 0;
  for (const auto& e : embedded_asset_table().entries()) {
    total += e.size;
    compressed += e.compressed.size();
  }
  // One iteration goes through the whole table, so the reported time is for all assets together;
  // the "files" counter gives the number to divide by for a mean.
  for (auto _ : state)
    for (const auto& e : embedded_asset_table().entries()) {
      auto bytes = tq::config::brotli_decompress(e.compressed, e.size);
      benchmark::DoNotOptimize(bytes->data());
    }
  set_sizes(state, total, compressed, embedded_asset_table().entries().size());
}

void BM_ServeAllAssets(benchmark::State& state) {
  // The addresses are put together beforehand, which leaves string building out of the timed loop.
  std::vector<std::string> uris;
  std::size_t total = 0;
  std::size_t compressed = 0;
  for (const auto& e : embedded_asset_table().entries()) {
    uris.push_back(uri_of(e));
    total += e.size;
    compressed += e.compressed.size();
  }
  // One untimed round over the same addresses, so the loop below meets assets that have been
  // requested before.
  for (const auto& uri : uris) benchmark::DoNotOptimize(tq::config::serve_asset(uri));  // first requests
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

// The same unit throughout lets the decompress, serve and copy rows be read against one another
// directly.
BENCHMARK(BM_DecompressMainScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeMainScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyMainScriptUncompressed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompressAllAssets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeAllAssets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAllUncompressed)->Unit(benchmark::kMicrosecond);

}  // namespace
