#!/usr/bin/env bash
# The batch review at 5,000 rows over 10,000 printed cheques in a production build in headless
# Chromium, against a bare React table of the same rows and the same cheques rendered and checked
# with nothing drawn. Prints the figures.
set -euo pipefail
cd "$(dirname "$0")/../../web"
node scripts/copy-fonts.mjs
TQ_BENCH=1 npx vitest run --config vitest.browser.config.ts tests/e2e/browser/bench/batchReview.bench.ts
