// What the printer's queue says, as the questions show it: a batch's report at start (its own jobs,
// never another batch's), the parts' states now, and the answers carried to the host.
import { describe, expect, it, vi } from "vitest";
import {
  answerParts,
  batchQueueReport,
  QueueAnswerError,
  queueReportLines,
  readQueueStates,
  recordAnswer,
  shownQueueState,
  type PrintQueueReport,
  type PrintQueueReports,
} from "./queueReport";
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
    await expect(answerParts({ job: "part-1" }, "notAll", host(invoke))).resolves.toEqual({ found: ["paused"], cancelled: 1, owed: 0 });
    expect(invoke).toHaveBeenCalledWith("print_job_answer", { job: "part-1", answer: "notAll" });
    for (const [text, code] of [
      ["PrintFailed: the printer server did not answer", "silent"],
      ["PrintFailed: another copy of the program is printing these cheques; answer there", "elsewhere"],
      ["PrintFailed: the print job could not be recorded: /d: Read-only file system", "notRecorded"],
      ["PrintFailed: the list of print jobs no longer holds these cheques", "lost"],
      ["PrintFailed: something else", "failed"],
    ] as const) {
      const error = await answerParts({ batch: "b" }, "notAll", host(() => Promise.reject(text))).catch((reason: unknown) => reason);
      expect(error).toBeInstanceOf(QueueAnswerError);
      expect((error as QueueAnswerError).code).toBe(code);
    }
    // A browser has no queue to tell.
    await expect(answerParts({ batch: "b" }, "all", { isDesktopShell: () => false, loadInvoke: async () => invoke })).resolves.toEqual({ found: [], cancelled: 0, owed: 0 });
  });

  it.each([
    ["a cancel still owed", { jobs: ["waiting"], cancelled: 0, owed: 1 }, 0, 1],
    ["two jobs, one cancelled and one owed", { jobs: ["waiting", "held"], cancelled: 1, owed: 1 }, 1, 1],
    ["an older host, which owes nothing", { jobs: ["held"], cancelled: 1 }, 1, 0],
    ["a count that is no count", { jobs: ["held"], cancelled: "1", owed: -2 }, 0, 0],
  ])("reads what the host owes: %s", async (_, given, cancelled, owed) => {
    await expect(answerParts({ job: "part-1" }, "notAll", host(async () => given))).resolves.toMatchObject({ cancelled, owed });
  });
});

describe("recording an answer", () => {
  const host = (answer: unknown): HostCallDeps => ({ isDesktopShell: () => true, loadInvoke: async () => async () => answer });

  it.each([
    // "They will not print" is said at once only when no cancel is owed; an owed one is told once recorded.
    ["every cancel confirmed", { jobs: ["held"], cancelled: 1, owed: 0 }, true, 0],
    ["a cancel still owed", { jobs: ["waiting"], cancelled: 0, owed: 1 }, false, 1],
    ["one cancelled, one owed", { jobs: ["held", "waiting"], cancelled: 1, owed: 1 }, false, 1],
  ])("%s", async (_, answer, told, owed) => {
    const steps: string[] = [];
    const recorded = await recordAnswer(
      { job: "part-1" },
      false,
      async () => void steps.push("record"),
      () => steps.push("cancelled"),
      host(answer),
    );
    expect(recorded).toEqual({ owed });
    expect(steps).toEqual(told ? ["cancelled", "record"] : ["record"]);
  });

  it("tells of no owed cancel when the record fails: nothing was recorded", async () => {
    const record = () => Promise.reject(new Error("database is locked"));
    await expect(recordAnswer({ job: "part-1" }, false, record, () => undefined, host({ jobs: [], cancelled: 0, owed: 1 }))).rejects.toThrow("database is locked");
  });
});
