#!/usr/bin/env bash
# The history screens of the desktop program over the history bench's database (100,000 cheques):
# opening each tab to its first page painted, against the same reads made bare in the page.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/web"
TQ_BENCH=1 TALLYQUILL_BIN=${TALLYQUILL_BIN:-$root/build/host/tallyquill} xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  npx vitest run --config vitest.desktop.config.ts tests/e2e/desktop/bench/historyScreens.bench.ts
