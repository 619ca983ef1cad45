#!/usr/bin/env bash
# renderCheques in headless Chromium (the browser harness): 500 cheques of a 12-field template and
# hostile inputs, with the canvas measurer over the print fonts. Prints the figures.
set -euo pipefail
cd "$(dirname "$0")/../../web"
node scripts/copy-fonts.mjs
TQ_BENCH=1 npx vitest run --config vitest.browser.config.ts tests/e2e/browser/bench/render.bench.ts
