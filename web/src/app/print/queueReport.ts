/**
 * What the printer's queue says of the parts the user is asked about, and the answers carried to it.
 * A part let go to print may still wait at a paused queue, or be printing, while the user says how
 * many cheques came out right: an answer of fewer than all first has the host cancel what is left of
 * the part's job there, so that nothing the user said did not print reaches paper later.
 *
 * At each start the host settles the parts that runs now ended left unanswered (whatever of them may
 * still print is cancelled) and reports, per batch, what the queue said; a batch's question after a
 * restart waits for that report and tells only of that batch's jobs.
 */
import { useEffect, useState } from "react";
import { errorText } from "../model/errorText";
import { hostCallDeps, type HostCallDeps } from "../platform/hostCall";
import { NOT_RECORDED_TEXT, PRINTER_SILENT_TEXT } from "./nativePrint";

/** What the start found of an ended run's jobs, one count per outcome. */
export interface PrintQueueReport {
  /** Never let go to print: cancelled, nothing of them printed. */
  cancelled: number;
  /** Waiting to print: cancelled, nothing of them printed. */
  waiting: number;
  /** Waiting at a paused or stopped queue: cancelled, nothing of them printed. */
  paused: number;
  /** Printing (or cancelled at the queue meanwhile): stopped, what printed before is on paper. */
  stopped: number;
  /** Said to have come out whole: left to print, printing or about to. */
  printing: number;
  printed: number;
  /** The printer server did not answer: what they do is unknown. */
  unanswered: number;
}

/** How the host found its list of print jobs at start. */
export interface PrintJournalHealth {
  state: "ok" | "damaged" | "unusable";
  /** Damaged: the name the damaged list was kept under. */
  kept?: string;
  reason?: string;
}

/** The host's answer: per batch id, the jobs an older run left without naming their batch, and the list's health. */
export interface PrintQueueReports {
  batches: Readonly<Record<string, PrintQueueReport>>;
  unknown: PrintQueueReport;
  journal: PrintJournalHealth;
}

const KEYS = ["cancelled", "waiting", "paused", "stopped", "printing", "printed", "unanswered"] as const;

function isReport(value: unknown): value is PrintQueueReport {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return KEYS.every((key) => typeof entry[key] === "number");
}

function isHealth(value: unknown): value is PrintJournalHealth {
  if (typeof value !== "object" || value === null) return false;
  const { state, kept, reason } = value as Record<string, unknown>;
  return (state === "ok" || state === "damaged" || state === "unusable") && (kept === undefined || typeof kept === "string") && (reason === undefined || typeof reason === "string");
}

function isReports(value: unknown): value is PrintQueueReports {
  if (typeof value !== "object" || value === null) return false;
  const { batches, unknown, journal } = value as Record<string, unknown>;
  return isReport(unknown) && isHealth(journal) && typeof batches === "object" && batches !== null && Object.values(batches).every(isReport);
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

// ---------------------------------------------------------------------------------------------
// The parts the user is asked about, as the queue sees them now

/** Where a part stands at the printer's queue. */
export type QueueState =
  | "held" // never let go to print: nothing of it prints
  | "waiting"
  | "paused" // at a paused or stopped queue: it prints once the queue goes on
  | "printing"
  | "printed"
  | "cancelled" // cancelled or stopped at the queue: nothing more of it prints
  | "gone" // the queue no longer knows it
  | "unanswered" // the printer server did not answer
  | "elsewhere"; // another copy of the program printed it and looks after it

const STATES: readonly QueueState[] = ["held", "waiting", "paused", "printing", "printed", "cancelled", "gone", "unanswered", "elsewhere"];

/** A part the host keeps: by the id the page gave its printer job, or every part of a batch. */
export type PartQuery = { job: string } | { batch: string };

/** The user's answer for a part: all came out right, fewer than all, or an answer of all now recorded. */
export type PartAnswer = "all" | "notAll" | "recorded";

function isStates(value: unknown): value is { jobs: QueueState[] } {
  if (typeof value !== "object" || value === null) return false;
  const { jobs } = value as Record<string, unknown>;
  return Array.isArray(jobs) && jobs.every((state) => STATES.includes(state as QueueState));
}

/** Where each part of the query stands; none when the host keeps none; null in a browser or when it could not say. */
export async function readQueueStates(query: PartQuery, deps: HostCallDeps = hostCallDeps): Promise<QueueState[] | null> {
  if (!deps.isDesktopShell()) return null;
  try {
    const invoke = await deps.loadInvoke();
    const answer = await invoke("print_job_state", { ...query });
    return isStates(answer) ? answer.jobs : null;
  } catch (error) {
    console.warn(`print: the printer's queue could not be asked: ${errorText(error)}`);
    return null;
  }
}

/**
 * What a question shows of its parts: the state that matters most to the answer (one still able to
 * print first), or null when there is nothing to say. Its line is "print:queueNow.<state>".
 */
export function shownQueueState(states: readonly QueueState[] | null): QueueState | null {
  if (states === null || states.length === 0) return null;
  const order: readonly QueueState[] = ["elsewhere", "unanswered", "printing", "paused", "waiting", "held", "printed", "cancelled", "gone"];
  return order.find((state) => states.includes(state)) ?? null;
}

/** How long a shown question waits before it asks the queue again. */
export const QUEUE_LOOK_MS = 2000;

/**
 * The query's parts as the queue sees them, asked again every `QUEUE_LOOK_MS` while `query` is given;
 * `states` null until the first answer (and in a browser).
 */
export function useQueueStates(query: PartQuery | null, deps: HostCallDeps = hostCallDeps): QueueState[] | null {
  const [states, setStates] = useState<QueueState[] | null>(null);
  const key = query === null ? null : JSON.stringify(query);
  useEffect(() => {
    setStates(null);
    if (key === null || !deps.isDesktopShell()) return;
    const asked = JSON.parse(key) as PartQuery;
    let current = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const look = async () => {
      const found = await readQueueStates(asked, deps);
      if (!current) return;
      if (found !== null) setStates(found);
      timer = setTimeout(() => void look(), QUEUE_LOOK_MS);
    };
    void look();
    return () => {
      current = false;
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [key, deps]);
  return states;
}

/**
 * "silent": the printer server did not confirm the cancel (the host keeps it owed and tries again);
 * "lost": the host's list of print jobs no longer holds the part, so nothing of it could be cancelled.
 */
export type QueueAnswerErrorCode = "silent" | "elsewhere" | "notRecorded" | "lost" | "failed";

/** The host could not carry an answer to the queue: nothing may be recorded yet. */
export class QueueAnswerError extends Error {
  override readonly name = "QueueAnswerError";
  readonly code: QueueAnswerErrorCode;

  constructor(code: QueueAnswerErrorCode, detail: string) {
    super(detail);
    this.code = code;
  }
}

/** The host's words when another copy of the program looks after a part. */
export const ANSWERED_ELSEWHERE_TEXT = "another copy of the program is printing these cheques";
/** The host's words when its list of print jobs no longer holds the part answered for. */
export const PART_LOST_TEXT = "the list of print jobs no longer holds these cheques";

export interface AnsweredParts {
  /** Where each part stood when the answer came. */
  found: QueueState[];
  /** Printer jobs cancelled at the queue by the answer. */
  cancelled: number;
  /**
   * Printer jobs whose cancel the printer server has not confirmed: the answer was taken all the
   * same (given again after the server was first silent), and the host keeps trying while it runs.
   */
  owed: number;
}

/** A count the host gave, or 0: an older host, or a member it left out, owes nothing. */
function countOf(answer: unknown, key: "cancelled" | "owed"): number {
  if (typeof answer !== "object" || answer === null) return 0;
  const value = (answer as Record<string, unknown>)[key];
  return typeof value === "number" && Number.isInteger(value) && value > 0 ? value : 0;
}

/**
 * Tells the host the user's answer. Fewer than all: what may still print of the parts is cancelled at
 * the queue first; this throws `QueueAnswerError` when that could not be done, and then nothing may
 * be recorded. In a browser there is no queue to tell.
 */
export async function answerParts(query: PartQuery, answer: PartAnswer, deps: HostCallDeps = hostCallDeps): Promise<AnsweredParts> {
  if (!deps.isDesktopShell()) return { found: [], cancelled: 0, owed: 0 };
  let answered: unknown;
  try {
    const invoke = await deps.loadInvoke();
    answered = await invoke("print_job_answer", { ...query, answer });
  } catch (reason) {
    const text = errorText(reason);
    if (text.includes(ANSWERED_ELSEWHERE_TEXT)) throw new QueueAnswerError("elsewhere", text);
    if (text.includes(PART_LOST_TEXT)) throw new QueueAnswerError("lost", text);
    if (text.includes(PRINTER_SILENT_TEXT)) throw new QueueAnswerError("silent", text);
    if (text.includes(NOT_RECORDED_TEXT)) throw new QueueAnswerError("notRecorded", text);
    throw new QueueAnswerError("failed", text);
  }
  return { found: isStates(answered) ? answered.jobs : [], cancelled: countOf(answered, "cancelled"), owed: countOf(answered, "owed") };
}

/** What a recorded answer leaves at the queue. */
export interface RecordedAnswer {
  /** Printer jobs whose cancel is still unconfirmed, and keeps being tried while the program runs. */
  owed: number;
}

/**
 * Records the user's answer for parts the host keeps, in the one order that keeps paper and record
 * alike: fewer than all first has the host take what may still print off the queue (when it cannot,
 * this throws `QueueAnswerError` and nothing is recorded); then `record`; then, for an answer of all,
 * the host lets the parts go. No query (nothing was printed through the host): only `record`.
 *
 * `onCancelled` hears at once when the answer took printer jobs off the queue and none is left owed:
 * that stays true whatever the record does next. A cancel still owed is answered once the record is
 * made (`owed` above 0), since what the user is then told begins with the answer being recorded.
 */
export async function recordAnswer(
  query: PartQuery | null,
  all: boolean,
  record: () => Promise<void>,
  onCancelled: () => void,
  deps: HostCallDeps = hostCallDeps,
): Promise<RecordedAnswer> {
  let owed = 0;
  if (query !== null) {
    const answered = await answerParts(query, all ? "all" : "notAll", deps);
    owed = answered.owed;
    // Of parts some of whose cancels are owed, "they will not print" would not be true.
    if (answered.cancelled > 0 && owed === 0) onCancelled();
  }
  await record();
  if (query !== null && all) {
    await answerParts(query, "recorded", deps).catch((error: unknown) => console.warn(`print: the recorded answer could not be noted at the host: ${errorText(error)}`));
  }
  return { owed };
}
