#!/usr/bin/env bash
# Serving the embedded web UI: an asset's first request decompresses it (Brotli), later requests
# hand out the bytes kept from then; both against copying the same bytes stored uncompressed.
# Run by `make bench` after it has built the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${BENCH_BUILD:-build/host-bench}/assets_bench"
if [[ ! -x "$bin" ]]; then
  echo "assets bench: $bin is missing; run make bench" >&2
  exit 1
fi

csv="$("$bin" --benchmark_format=csv --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null)"

# One column (by its header name) of one benchmark's median row. Labels hold no commas.
field() { awk -F, -v name="$1_median" -v col="$2" '
  { gsub(/"/, "") }
  NR == 1 { for (i = 1; i <= NF; i++) if ($i == col) c = i; next }
  $1 == name { print $c }' <<<"$csv"; }

# CPU time: the work is single-threaded, and it stays steady on a machine busy with other builds.
first_one=$(field BM_DecompressMainScript cpu_time)
serve_one=$(field BM_ServeMainScript cpu_time)
copy_one=$(field BM_CopyMainScriptUncompressed cpu_time)
first_all=$(field BM_DecompressAllAssets cpu_time)
serve_all=$(field BM_ServeAllAssets cpu_time)
copy_all=$(field BM_CopyAllUncompressed cpu_time)
name=$(field BM_ServeMainScript label)
one_raw=$(field BM_ServeMainScript uncompressed_bytes)
one_packed=$(field BM_ServeMainScript compressed_bytes)
all_raw=$(field BM_ServeAllAssets uncompressed_bytes)
all_packed=$(field BM_ServeAllAssets compressed_bytes)
files=$(field BM_ServeAllAssets files)

awk -v f1="$first_one" -v s1="$serve_one" -v c1="$copy_one" -v fa="$first_all" -v sa="$serve_all" -v ca="$copy_all" -v name="$name" \
    -v r1="$one_raw" -v p1="$one_packed" -v ra="$all_raw" -v pa="$all_packed" -v n="$files" 'BEGIN {
  printf "assets: serving the embedded web UI (CPU time, median of 5 runs)\n"
  printf "  main script %s: %d bytes, %d compressed\n", name, r1, p1
  printf "    the script the page loads first: %.0f kB against the goal of 600 kB (ratio %.2f)\n", r1 / 1000, r1 / 600000
  printf "    first request (decompress) %10.1f us   later requests %8.1f us   copy uncompressed %8.1f us   later / copy %5.2fx\n", f1, s1, c1, s1 / c1
  printf "  all %d assets: %d bytes, %d compressed\n", n, ra, pa
  printf "    first request (decompress) %10.1f us   later requests %8.1f us   copy uncompressed %8.1f us   later / copy %5.2fx\n", fa, sa, ca, sa / ca
}'
