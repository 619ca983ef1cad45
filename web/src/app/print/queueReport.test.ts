// The queue's report at start as each batch's question shows it: its own jobs, never another batch's.
import { describe, expect, it } from "vitest";
import { batchQueueReport, queueReportLines, type PrintQueueReport } from "./queueReport";

const none: PrintQueueReport = { cancelled: 0, printing: 0, printed: 0, unanswered: 0 };
const reports = {
  batches: {
    "batch-a": { ...none, cancelled: 1 },
    "batch-b": { ...none, printing: 1, unanswered: 1 },
  },
  unknown: none,
};

describe("a batch's report of the queue", () => {
  it.each([
    ["its own job cancelled", reports, "batch-a", ["print:queue.cancelled"]],
    ["another batch's jobs only", reports, "batch-c", []],
    ["a batch not yet stored", reports, null, []],
    ["a key of every object", reports, "constructor", []],
    ["an older journal's job, whose batch is unknown, with its own", { ...reports, unknown: { ...none, printed: 1 } }, "batch-b", ["print:queue.printing", "print:queue.printed", "print:queue.unanswered"]],
    ["no report (a browser, or the host could not give one)", null, "batch-a", []],
  ] as const)("%s", (_, given, batchId, lines) => {
    expect(queueReportLines(batchQueueReport(given, batchId))).toEqual(lines);
  });
});
