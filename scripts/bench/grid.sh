#!/usr/bin/env bash
# The data grid at batch sizes (1,000, 5,000 and 50,000 rows) in a production build in headless
# Chromium, against a bare React table of the same rows and cells. Prints the figures.
set -euo pipefail
cd "$(dirname "$0")/../../web"
node scripts/copy-fonts.mjs
TQ_BENCH=1 npx vitest run --config vitest.browser.config.ts tests/e2e/browser/bench/grid.bench.ts
