#!/usr/bin/env bash
# Ready benchmark: time from starting the process to the web UI's "ready runtime=" line on standard
# error (the data layer open, the preferences and translations applied, the templates counted), on a
# fresh data folder each run, against the bare WebKitGTK window of the start-up benchmark loading
# the same embedded page (up to its first command). Prints the medians and their ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${TALLYQUILL_BIN:-$root/build/host/tallyquill}
bare=${TQ_BARE_WINDOW:-$root/build/host-bench/startup_bare_window}
runs=${TQ_BENCH_RUNS:-10}
for binary in "$program" "$bare"; do
  [[ -x $binary ]] || { echo "ready bench: $binary is missing (run make bench)" >&2; exit 1; }
done

xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" node --input-type=module - "$program" "$bare" "$runs" <<'NODE'
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [program, bare, runsText] = process.argv.slice(2);
const runs = Number(runsText);

// Milliseconds from spawning `binary` (fresh XDG folders) to the first stderr text matching `done`.
function once(binary, done) {
  const folder = mkdtempSync(join(tmpdir(), "tallyquill-ready-"));
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(binary, [], {
      stdio: ["ignore", "ignore", "pipe"],
      env: { ...process.env, XDG_CONFIG_HOME: join(folder, "config"), XDG_CACHE_HOME: join(folder, "cache") },
    });
    let text = "";
    let settled = false;
    const finish = (outcome) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      child.kill("SIGTERM");
      child.once("exit", () => {
        // The web processes may still be writing their cache as they go: best effort.
        try {
          rmSync(folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
        } catch {}
        outcome();
      });
    };
    const timer = setTimeout(() => finish(() => reject(new Error(`${binary}: not ready within 30 s\n${text}`))), 30_000);
    child.stderr.on("data", (chunk) => {
      text += chunk;
      if (text.includes("] startup failed: ")) finish(() => reject(new Error(`${binary}: start-up failed\n${text}`)));
      else if (done.test(text)) {
        const ms = Number(process.hrtime.bigint() - started) / 1e6;
        finish(() => resolve(ms));
      }
    });
    child.once("error", reject);
  });
}

const READY = /\[frontend:info\] ready runtime=desktop db=ok templates=0 lang=\w+\n/;
// The bare window writes this line when the page sends its first command.
const FIRST_COMMAND = /\[startup\] first command/;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

await once(program, READY); // warm the file cache for both
await once(bare, FIRST_COMMAND);
const times = { program: [], bare: [] };
for (let i = 0; i < runs; i++) {
  times.program.push(await once(program, READY));
  times.bare.push(await once(bare, FIRST_COMMAND));
}
const p = median(times.program);
const b = median(times.bare);
console.log(`ready: process start -> "ready runtime=" line (fresh data folder), median of ${runs} runs under Xvfb`);
console.log(`  tallyquill ready  ${p.toFixed(0)} ms`);
console.log(`  bare window       ${b.toFixed(0)} ms (first page command)`);
console.log(`  ratio             ${(p / b).toFixed(2)}`);
NODE
