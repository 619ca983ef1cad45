#!/usr/bin/env bash
# readSpreadsheet in headless Chromium on a generated 50,000-row XLSX against SheetJS's bare read,
# the same with a stray cell in column IV (time and heap), and detectTable + extractRows.
set -euo pipefail
cd "$(dirname "$0")/../../web"
TQ_BENCH=1 npx vitest run --config vitest.browser.config.ts tests/e2e/browser/bench/spreadsheet.bench.ts
