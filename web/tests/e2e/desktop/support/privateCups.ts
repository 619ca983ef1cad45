// A private CUPS server for one test file (scripts/test-cups): its queues save every job as a PDF
// in `jobs`, so a test reads back exactly what the program printed without a real printer. A job of
// several documents (a part the program sent in pieces) is still one PDF there, holding every page,
// and its documents are kept as sent beside it (`jobDocuments`).
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll } from "vitest";

const scripts = fileURLToPath(new URL("../../../../../scripts/test-cups/", import.meta.url));

export interface PrivateCups {
  /** The folder the queues save their jobs into. */
  readonly jobs: string;
  /** The server's process id: a test stops (SIGSTOP) and resumes (SIGCONT) it. */
  readonly pid: number;
  /** Jobs the server has not finished (held, waiting or printing), as `lpstat -o` lists them. */
  unfinishedJobs(): string[];
  /** Jobs the server has finished (printed, cancelled or aborted), as `lpstat -W completed -o` lists them. */
  endedJobs(): string[];
  /** What the program, and any CUPS tool, needs in its environment to reach this server. */
  readonly env: { CUPS_SERVER: string; HOME: string };
  /** Runs a CUPS command-line tool (lp, cupsreject, …) against this server. */
  run(command: string, ...args: string[]): void;
  /** The names of the saved jobs' PDFs, one per job, in the order the queue took them. */
  savedJobs(): string[];
  /**
   * The documents of a saved job (a name from `savedJobs`), whole paths in the order they were sent:
   * `<id>.documents/1.pdf`, `2.pdf`, … for a job of several documents, the job's own PDF for one.
   */
  jobDocuments(name: string): string[];
  /** Waits until at least `count` jobs are saved; their names. */
  waitForJobs(count: number, timeoutMs?: number): Promise<string[]>;
  /** Waits for a job not among `before` (names read earlier); its whole path. */
  waitForNewJob(before: ReadonlySet<string>, timeoutMs?: number): Promise<string>;
  /**
   * Makes the queue's printer print slowly, or as before: a page a second, each saved as it comes
   * out (`<id>.page-<n>.pdf`), so that a job stopped while it prints leaves only the pages before.
   */
  printSlowly(slowly: boolean): void;
  stop(): void;
}

/**
 * Starts a server under `folder` (made here; removed with the test's own work folder). Every folder
 * above it must let other users pass (search permission): a job of several documents goes through a
 * filter that cupsd runs as "lp".
 */
export function startPrivateCups(folder: string, options: PrivateCupsOptions = {}): PrivateCups {
  const timeout = options.multipleOperationTimeoutS === undefined ? [] : [String(options.multipleOperationTimeoutS)];
  const started = execFileSync(join(scripts, "start.sh"), [folder, ...timeout], { encoding: "utf8" });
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
    pid: Number(vars.TQ_CUPS_PID),
    unfinishedJobs() {
      const out = execFileSync("lpstat", ["-W", "not-completed", "-o"], { env: { ...process.env, ...env }, encoding: "utf8" });
      return out.split("\n").filter((line) => line.trim() !== "");
    },
    endedJobs() {
      const out = execFileSync("lpstat", ["-W", "completed", "-o"], { env: { ...process.env, ...env }, encoding: "utf8" });
      return out.split("\n").filter((line) => line.trim() !== "");
    },
    env,
    run(command, ...args) {
      execFileSync(command, args, { env: { ...process.env, ...env }, stdio: "ignore" });
    },
    savedJobs,
    jobDocuments(name) {
      const documents = join(jobs, name.replace(/\.pdf$/, ".documents"));
      if (!existsSync(documents)) return [join(jobs, name)];
      return readdirSync(documents)
        .filter((file) => /^\d+\.pdf$/.test(file))
        .sort((a, b) => a.localeCompare(b, "en", { numeric: true }))
        .map((file) => join(documents, file));
    },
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
    printSlowly(slowly) {
      const flag = join(jobs, "..", "slow-printer");
      if (slowly) writeFileSync(flag, "");
      else rmSync(flag, { force: true });
    },
    stop() {
      // A test that stopped the server to make it silent may have failed before it resumed it.
      try {
        process.kill(Number(vars.TQ_CUPS_PID), "SIGCONT");
      } catch {
        // already gone
      }
      execFileSync(join(scripts, "stop.sh"), [folder], { stdio: "ignore" });
    },
  };
}

/** The work folder and private CUPS server of one test file. */
export interface CupsWork {
  /** The file's own folder: everything its tests write goes in here. */
  readonly folder: string;
  readonly cups: PrivateCups;
  /** A new empty file in the folder, e.g. the one a dialog's test seam reads its answer from. */
  emptyFile(name: string): string;
}

export interface PrivateCupsOptions {
  /**
   * How long the server holds a job that has not had its last document before it prints what it
   * has (cupsd's MultipleOperationTimeout; 900 s unless set).
   */
  multipleOperationTimeoutS?: number;
}

export interface CupsWorkOptions extends PrivateCupsOptions {
  /** Runs after the server stops and before the folder goes (a file to unlock first). */
  beforeRemove?(folder: string): void;
}

/**
 * Gives the test file a work folder (a temporary one named from `prefix`) and a private CUPS server
 * in it, made before the file's own set-up. After its tests the program of `session()` stops first,
 * then the server, then the folder goes, whatever failed before. Read it inside hooks and tests.
 */
export function privateCupsForFile(prefix: string, session: () => { dispose(): Promise<void> } | null, options: CupsWorkOptions = {}): CupsWork {
  let folder = "";
  let cups: PrivateCups | null = null;
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), prefix));
    // cupsd's filters run as "lp" and must pass through to the server's folder (start.sh checks).
    chmodSync(folder, 0o711);
    cups = startPrivateCups(join(folder, "cups"), options);
  });
  afterAll(async () => {
    try {
      await session()?.dispose();
    } finally {
      try {
        cups?.stop();
      } finally {
        if (folder) {
          options.beforeRemove?.(folder);
          rmSync(folder, { recursive: true, force: true });
        }
      }
    }
  });
  const started = (): PrivateCups => {
    if (!cups) throw new Error("the private CUPS server starts before the file's tests; read it inside a hook or a test");
    return cups;
  };
  return {
    get folder() {
      started();
      return folder;
    },
    get cups() {
      return started();
    },
    emptyFile(name) {
      started();
      const file = join(folder, name);
      writeFileSync(file, "");
      return file;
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
