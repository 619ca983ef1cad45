#!/usr/bin/env bash
# History reads (page, filters, totals) on a generated database of 100,000 cheques and 2,000
# batches: sql.js in Node, each query's median time and its query plan.
set -euo pipefail
cd "$(dirname "$0")/../../web"
node --input-type=module -e '
import { runnerImport } from "vite";
// The sources import each other through the "@" alias of the web build.
const { module } = await runnerImport(process.argv[1], { configFile: false, logLevel: "error", resolve: { alias: { "@": process.argv[2] } } });
await module.main();
' "$PWD/scripts/bench-history.ts" "$PWD/src"
