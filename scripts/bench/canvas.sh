#!/usr/bin/env bash
# Dragging a field on the designer canvas of a 20-field cheque in a production build in headless
# Chromium, against a bare React div moved by useState per pointer move. Prints the figures.
set -euo pipefail
cd "$(dirname "$0")/../../web"
node scripts/copy-fonts.mjs
TQ_BENCH=1 npx vitest run --config vitest.browser.config.ts tests/e2e/browser/bench/canvas.bench.ts
