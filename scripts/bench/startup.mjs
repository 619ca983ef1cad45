// Times process start -> the "[startup] first command" line on standard error (the page's first
// script has run and called the host), alternating the program and
// the bare window, each in fresh temporary XDG folders. Usage: node startup.mjs <program> <bare> <runs>
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [program, bare, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 10);

function once(binary) {
  const folder = mkdtempSync(join(tmpdir(), "tallyquill-bench-"));
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(binary, [], {
      stdio: ["ignore", "ignore", "pipe"],
      env: {
        ...process.env,
        XDG_CONFIG_HOME: join(folder, "config"),
        XDG_CACHE_HOME: join(folder, "cache"),
        TALLYQUILL_TRACE_STARTUP: "1",
      },
    });
    let text = "";
    let seen = false;
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`${binary}: no page script within 30 s\n${text}`));
    }, 30_000);
    child.stderr.on("data", (chunk) => {
      text += chunk;
      if (seen || !text.includes("[startup] first command")) return;
      seen = true;
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      clearTimeout(timer);
      child.kill("SIGTERM");
      child.once("exit", () => {
        rmSync(folder, { recursive: true, force: true });
        resolve(ms);
      });
    });
    child.once("error", reject);
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

await once(program); // warm the file cache for both
await once(bare);
const times = { program: [], bare: [] };
for (let i = 0; i < runs; i++) {
  times.program.push(await once(program));
  times.bare.push(await once(bare));
}
const p = median(times.program);
const b = median(times.bare);
console.log(`startup: process start -> first page script, median of ${runs} runs under Xvfb`);
console.log(`  tallyquill  ${p.toFixed(0)} ms`);
console.log(`  bare window ${b.toFixed(0)} ms`);
console.log(`  ratio       ${(p / b).toFixed(2)}`);
