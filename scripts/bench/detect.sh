#!/usr/bin/env bash
# Cheque detection in headless Chromium (the browser harness): detectCheque on the page and through
# the extraction worker, against OpenCV.js's usual outline recipe, on synthetic scans. Prints the
# figures.
set -euo pipefail
cd "$(dirname "$0")/../../web"
TQ_BENCH=1 npx vitest run --config vitest.browser.config.ts tests/e2e/browser/bench/detect.bench.ts
