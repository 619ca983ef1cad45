/**
 * What the printer's queue said, at this start, about the print jobs an earlier run left unfinished
 * (it stopped or was killed mid-part): the host cancels those still held, so nothing of them prints,
 * and reports the rest. Asked once per start; the "how many came out right" questions wait for it.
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

function isReport(value: unknown): value is PrintQueueReport {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return ["cancelled", "printing", "printed", "unanswered"].every((key) => typeof entry[key] === "number");
}

let asked: Promise<PrintQueueReport | null> | null = null;

/** The report of this start; null in a browser, or when the host could not give one. */
export function readPrintQueueReport(deps: HostCallDeps = hostCallDeps): Promise<PrintQueueReport | null> {
  if (!deps.isDesktopShell()) return Promise.resolve(null);
  asked ??= (async () => {
    try {
      const invoke = await deps.loadInvoke();
      const answer = await invoke("print_queue_report");
      return isReport(answer) ? answer : null;
    } catch {
      return null;
    }
  })();
  return asked;
}

/** The report's lines as translation keys of "print:queue.*", in the order they are shown. */
export function queueReportLines(report: PrintQueueReport | null): string[] {
  if (report === null) return [];
  const keys = ["cancelled", "printing", "printed", "unanswered"] as const;
  return keys.filter((key) => report[key] > 0).map((key) => `print:queue.${key}`);
}

/** `loading` until the host has looked at the queue (at once in a browser). */
export function usePrintQueueReport(wanted: boolean): { loading: boolean; report: PrintQueueReport | null } {
  const [state, setState] = useState<{ loading: boolean; report: PrintQueueReport | null }>({ loading: wanted, report: null });
  useEffect(() => {
    if (!wanted) return;
    let current = true;
    void readPrintQueueReport().then((report) => {
      if (current) setState({ loading: false, report });
    });
    return () => {
      current = false;
    };
  }, [wanted]);
  return state;
}
