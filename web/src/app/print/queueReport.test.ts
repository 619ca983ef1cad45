// What the printer's queue says, as the questions show it: a batch's report at start (its own jobs,
// never another batch's), the parts' states now, and the answers carried to the host.
import { describe, expect, it, vi } from "vitest";
import { answerParts, batchQueueReport, QueueAnswerError, queueReportLines, readQueueStates, shownQueueState, type PrintQueueReport, type PrintQueueReports } from "./queueReport";
import type { HostCallDeps } from "../platform/hostCall";

const none: PrintQueueReport = { cancelled: 0, waiting: 0, paused: 0, stopped: 0, printing: 0, printed: 0, unanswered: 0 };
const reports: PrintQueueReports = {
  batches: {
    "batch-a": { ...none, cancelled: 1, paused: 1 },
    "batch-b": { ...none, printing: 1, unanswered: 1 },
  },
  unknown: none,
  journal: { state: "ok" },
};

describe("a batch's report of the queue", () => {
  it.each([
    ["its own jobs cancelled", reports, "batch-a", ["print:queue.cancelled", "print:queue.paused"]],
    ["another batch's jobs only", reports, "batch-c", []],
    ["a batch not yet stored", reports, null, []],
    ["a key of every object", reports, "constructor", []],
    ["an older journal's job, whose batch is unknown, with its own", { ...reports, unknown: { ...none, stopped: 1 } }, "batch-b", ["print:queue.stopped", "print:queue.printing", "print:queue.unanswered"]],
    ["no report (a browser, or the host could not give one)", null, "batch-a", []],
  ] as const)("%s", (_, given, batchId, lines) => {
    expect(queueReportLines(batchQueueReport(given, batchId))).toEqual(lines);
  });
});

describe("the parts asked about, as the queue sees them now", () => {
  it.each([
    [[], null],
    [["printed"], "printed"],
    [["printed", "paused"], "paused"],
    [["waiting", "printing"], "printing"],
    [["cancelled", "unanswered"], "unanswered"],
    [["held"], "held"],
  ] as const)("%j reads as %s: what may still print comes first", (states, shown) => {
    expect(shownQueueState(states)).toBe(shown);
  });

  const host = (invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>): HostCallDeps => ({
    isDesktopShell: () => true,
    loadInvoke: async () => invoke,
  });

  it("asks the host for a part or a batch, and takes nothing it does not know as an answer", async () => {
    const invoke = vi.fn(async () => ({ jobs: ["paused"] }));
    await expect(readQueueStates({ job: "part-1" }, host(invoke))).resolves.toEqual(["paused"]);
    expect(invoke).toHaveBeenCalledWith("print_job_state", { job: "part-1" });
    await expect(readQueueStates({ batch: "b" }, host(async () => ({ jobs: ["on fire"] })))).resolves.toBeNull();
    await expect(readQueueStates({ batch: "b" }, { isDesktopShell: () => false, loadInvoke: async () => invoke })).resolves.toBeNull();
  });

  it("carries an answer to the host, and names why it could not", async () => {
    const invoke = vi.fn(async () => ({ jobs: ["paused"], cancelled: 1 }));
    await expect(answerParts({ job: "part-1" }, "notAll", host(invoke))).resolves.toEqual({ found: ["paused"], cancelled: 1 });
    expect(invoke).toHaveBeenCalledWith("print_job_answer", { job: "part-1", answer: "notAll" });
    for (const [text, code] of [
      ["PrintFailed: the printer server did not answer", "silent"],
      ["PrintFailed: another copy of the program is printing these cheques; answer there", "elsewhere"],
      ["PrintFailed: the print job could not be recorded: /d: Read-only file system", "notRecorded"],
      ["PrintFailed: something else", "failed"],
    ] as const) {
      const error = await answerParts({ batch: "b" }, "notAll", host(() => Promise.reject(text))).catch((reason: unknown) => reason);
      expect(error).toBeInstanceOf(QueueAnswerError);
      expect((error as QueueAnswerError).code).toBe(code);
    }
    // A browser has no queue to tell.
    await expect(answerParts({ batch: "b" }, "all", { isDesktopShell: () => false, loadInvoke: async () => invoke })).resolves.toEqual({ found: [], cancelled: 0 });
  });
});
