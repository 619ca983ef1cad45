#!/usr/bin/env bash
# writeChequesPdf in headless Chromium: 500 cheques of the render bench's 12-field template against
# a bare pdf-lib script drawing the same glyph runs. Prints the figures.
set -euo pipefail
cd "$(dirname "$0")/../../web"
node scripts/copy-fonts.mjs
TQ_BENCH=1 npx vitest run --config vitest.browser.config.ts tests/e2e/browser/bench/pdf.bench.ts
