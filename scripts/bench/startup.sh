#!/usr/bin/env bash
# Start-up benchmark: time from starting the process to the page's first script talking to the
# host (its first command, marked on standard error when TALLYQUILL_TRACE_STARTUP=1), for the
# program and for a bare WebKitGTK window that loads the same embedded page. Prints the medians
# and their ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${TALLYQUILL_BIN:-$root/build/host/tallyquill}
bare=${TQ_BARE_WINDOW:-$root/build/host-bench/startup_bare_window}
runs=${TQ_BENCH_RUNS:-10}
for binary in "$program" "$bare"; do
  [[ -x $binary ]] || { echo "startup bench: $binary is missing (run make bench)" >&2; exit 1; }
done
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" node "$root/scripts/bench/startup.mjs" "$program" "$bare" "$runs"
