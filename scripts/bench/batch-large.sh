#!/usr/bin/env bash
# Large batches in the desktop program: a 200,000-row CSV and a 50,000-row ODS as LibreOffice
# saves it to their review, and a 2,000-row batch printed in one part to a private CUPS queue with
# every cheque recorded; each beside its bare figure (see the bench file's head) and the ratio.
# TQ_BATCH_LARGE=csv, =ods or =print runs one case alone; further arguments go to vitest.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/web"
TQ_BENCH=1 TALLYQUILL_BIN=${TALLYQUILL_BIN:-$root/build/host/tallyquill} xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  npx vitest run --config vitest.desktop.config.ts tests/e2e/desktop/bench/batchLarge.bench.ts "$@"
