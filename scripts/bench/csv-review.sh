#!/usr/bin/env bash
# A 200,000-row CSV to the review's entries in Node, stage by stage (median times, heap held after
# each), beside a bare split of the same text. The desktop figure is batch-large.sh's.
set -euo pipefail
cd "$(dirname "$0")/../../web"
node --expose-gc --input-type=module -e '
import { runnerImport } from "vite";
const { module } = await runnerImport(process.argv[1], { configFile: false, logLevel: "error", resolve: { alias: { "@": process.argv[2] } } });
await module.main();
' "$PWD/scripts/bench-csv-review.ts" "$PWD/src"
