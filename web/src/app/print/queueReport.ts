/**
 * What the printer's queue said, at this start, about the print jobs an earlier run left unfinished
 * (it stopped or was killed mid-part): the host cancels those still held, so nothing of them prints,
 * and reports the rest, per batch whose part each job printed. Asked once per start; a batch's "how
 * many came out right" question waits for it and tells only of that batch's jobs.
 */
import { useEffect, useState } from "react";
import { hostCallDeps, type HostCallDeps } from "../platform/hostCall";

export interface PrintQueueReport {
  /** Still held at the queue: cancelled now, nothing of them printed. */
  cancelled: number;
  /** Let go by the queue: printing, or about to. */
  printing: number;
  printed: number;
  /** The printer server did not answer: what they do is unknown. */
  unanswered: number;
}

/** The host's answer: per batch id, and the jobs an older run left without naming their batch. */
export interface PrintQueueReports {
  batches: Readonly<Record<string, PrintQueueReport>>;
  unknown: PrintQueueReport;
}

const KEYS = ["cancelled", "printing", "printed", "unanswered"] as const;

function isReport(value: unknown): value is PrintQueueReport {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return KEYS.every((key) => typeof entry[key] === "number");
}

function isReports(value: unknown): value is PrintQueueReports {
  if (typeof value !== "object" || value === null) return false;
  const { batches, unknown } = value as Record<string, unknown>;
  return isReport(unknown) && typeof batches === "object" && batches !== null && Object.values(batches).every(isReport);
}

/**
 * The report a batch's question shows: its own jobs, and those whose batch is not known (the host's
 * journal from before jobs named their batch), which may be anyone's.
 */
export function batchQueueReport(reports: PrintQueueReports | null, batchId: string | null): PrintQueueReport | null {
  if (reports === null) return null;
  const own = batchId !== null && Object.hasOwn(reports.batches, batchId) ? reports.batches[batchId] : undefined;
  const sum = { ...reports.unknown };
  if (own) for (const key of KEYS) sum[key] += own[key];
  return sum;
}

let asked: Promise<PrintQueueReports | null> | null = null;

/** The reports of this start; null in a browser, or when the host could not give them. */
export function readPrintQueueReports(deps: HostCallDeps = hostCallDeps): Promise<PrintQueueReports | null> {
  if (!deps.isDesktopShell()) return Promise.resolve(null);
  asked ??= (async () => {
    try {
      const invoke = await deps.loadInvoke();
      const answer = await invoke("print_queue_report");
      return isReports(answer) ? answer : null;
    } catch {
      return null;
    }
  })();
  return asked;
}

/** The report's lines as translation keys of "print:queue.*", in the order they are shown. */
export function queueReportLines(report: PrintQueueReport | null): string[] {
  if (report === null) return [];
  return KEYS.filter((key) => report[key] > 0).map((key) => `print:queue.${key}`);
}

/** The batch's report; `loading` until the host has looked at the queue (at once in a browser). */
export function usePrintQueueReport(wanted: boolean, batchId: string | null): { loading: boolean; report: PrintQueueReport | null } {
  const [state, setState] = useState<{ loading: boolean; reports: PrintQueueReports | null }>({ loading: wanted, reports: null });
  useEffect(() => {
    if (!wanted) return;
    let current = true;
    void readPrintQueueReports().then((reports) => {
      if (current) setState({ loading: false, reports });
    });
    return () => {
      current = false;
    };
  }, [wanted]);
  return { loading: state.loading, report: batchQueueReport(state.reports, batchId) };
}
