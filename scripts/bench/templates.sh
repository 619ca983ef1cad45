#!/usr/bin/env bash
# The templates list over 500 templates in a production build in headless Chromium, against a bare
# React list of the same rows and filter. Prints the figures.
set -euo pipefail
cd "$(dirname "$0")/../../web"
node scripts/copy-fonts.mjs
TQ_BENCH=1 npx vitest run --config vitest.browser.config.ts tests/e2e/browser/bench/templates.bench.ts
