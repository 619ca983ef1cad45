// A private CUPS server for one test file (scripts/test-cups): its queues save every job as a PDF
// in `jobs`, so a test reads back exactly what the program printed without a real printer.
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const scripts = fileURLToPath(new URL("../../../../../scripts/test-cups/", import.meta.url));

export interface PrivateCups {
  /** The folder the queues save their jobs into. */
  readonly jobs: string;
  /** What the program, and any CUPS tool, needs in its environment to reach this server. */
  readonly env: { CUPS_SERVER: string; HOME: string };
  /** Runs a CUPS command-line tool (lp, cupsreject, …) against this server. */
  run(command: string, ...args: string[]): void;
  /** The names of the saved jobs' PDFs, in the order the queue took them. */
  savedJobs(): string[];
  /** Waits until at least `count` jobs are saved; their names. */
  waitForJobs(count: number, timeoutMs?: number): Promise<string[]>;
  /** Waits for a job not among `before` (names read earlier); its whole path. */
  waitForNewJob(before: ReadonlySet<string>, timeoutMs?: number): Promise<string>;
  stop(): void;
}

/** Starts a server under `folder` (made here; removed with the test's own work folder). */
export function startPrivateCups(folder: string): PrivateCups {
  const started = execFileSync(join(scripts, "start.sh"), [folder], { encoding: "utf8" });
  const vars = Object.fromEntries(started.trim().split("\n").map((line) => line.split("=", 2) as [string, string]));
  const env = { CUPS_SERVER: vars.CUPS_SERVER ?? "", HOME: join(folder, "home") };
  const jobs = vars.TQ_CUPS_JOBS ?? "";
  const savedJobs = () => readdirSync(jobs)
      .filter((name) => name.endsWith(".pdf"))
      .sort((a, b) => a.localeCompare(b, "en", { numeric: true }));
  const waitFor = async <T>(what: () => T | undefined, failure: () => string, timeoutMs: number): Promise<T> => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = what();
      if (found !== undefined) return found;
      if (Date.now() > deadline) throw new Error(failure());
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  return {
    jobs,
    env,
    run(command, ...args) {
      execFileSync(command, args, { env: { ...process.env, ...env }, stdio: "ignore" });
    },
    savedJobs,
    waitForJobs(count, timeoutMs = 20_000) {
      return waitFor(
        () => (savedJobs().length >= count ? savedJobs() : undefined),
        () => `the queue saved ${savedJobs().length} jobs, expected ${count}`,
        timeoutMs,
      );
    },
    waitForNewJob(before, timeoutMs = 30_000) {
      return waitFor(
        () => {
          const added = savedJobs().find((name) => !before.has(name));
          return added === undefined ? undefined : join(jobs, added);
        },
        () => "the queue saved no new job",
        timeoutMs,
      );
    },
    stop() {
      execFileSync(join(scripts, "stop.sh"), [folder], { stdio: "ignore" });
    },
  };
}

/** A PDF's page count and first page size, read by pdfinfo. */
export function pdfPages(file: string): { pages: number; widthMm: number; heightMm: number } {
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  const size = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info);
  const mm = (pts: string | undefined) => (Number(pts) / 72) * 25.4;
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]), widthMm: mm(size?.[1]), heightMm: mm(size?.[2]) };
}
