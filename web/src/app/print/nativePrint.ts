/**
 * The page's side of the host's silent print, and the errors a print ends with. The page writes
 * the printed sheets itself as PDF documents; the host hands each to the printer as the next
 * document of one printer job, so a part's cheques come out together.
 */
import { errorText } from "@/app/model/errorText";
import type { InvokeArgs, InvokeOptions } from "../platform/bridge";

/** One document: its page size, the system printer (null: the system's default), its page count and its part. */
export interface PrintRequest {
  pageWidthMm: number;
  pageHeightMm: number;
  printer?: string | null;
  pages: number;
  /** The part's printer job: the same for every document of one part. */
  job: string;
  /** The part's last document: the job is complete once the host has it. */
  last: boolean;
  /** The document's place in its part, from 0: the host refuses a part whose documents come out of order. */
  index: number;
  /**
   * The user is asked how many of the part's cheques came out right: the host keeps the part's job
   * until the answer, and cancels what is left of it at the queue when the answer is fewer than all.
   */
  asks?: boolean;
  /**
   * The batch whose part this is, kept with the job at the host: what the queue says of the job at
   * the next start reaches that batch's question only. Absent for a print that is no batch's.
   */
  batch?: string;
}

/**
 * "closed" answers a request that ended a part early (nothing of it prints); "released" one that came
 * too late, the part being already let go to print.
 */
export type NativePrintAnswer = "printed" | "closed" | "released" | "cancelled";

const ANSWERS: readonly unknown[] = ["printed", "closed", "released", "cancelled"] satisfies NativePrintAnswer[];

/** The header the request travels in, beside the document's bytes. */
export const PRINT_REQUEST_HEADER = "x-tallyquill-print";

export type NativePrintErrorCode = "printerUnavailable" | "printerSilent" | "notRecorded" | "printFailed";

/** The host's words for a print server that took a request and gave no answer within its limit. */
export const PRINTER_SILENT_TEXT = "the printer server did not answer";
/** How the host's text begins when it could not record a part's printer job, so sent nothing. */
export const NOT_RECORDED_TEXT = "PrintFailed: the print job could not be recorded: ";
/** How the host's text ends when the answer to letting a part print was lost: the part may print. */
export const MAY_PRINT_TEXT = "(the part may print)";

export class NativePrintError extends Error {
  override readonly name = "NativePrintError";
  readonly code: NativePrintErrorCode;
  /** The host's own text. */
  readonly detail: string;

  constructor(code: NativePrintErrorCode, detail: string) {
    super(detail);
    this.code = code;
    this.detail = detail;
  }
}

export class PrintCancelledError extends Error {
  override readonly name = "PrintCancelledError";

  constructor() {
    super("print cancelled");
  }
}

/**
 * A part whose printing failed once it had been let go to print (the printer server did not answer):
 * its cheques may come out, so the user is asked how many did, with what the printer's queue says,
 * rather than told that nothing printed.
 */
export class PrintMayHavePrintedError extends Error {
  override readonly name = "PrintMayHavePrintedError";

  constructor(cause: unknown) {
    super("the part may have printed: its printer did not answer", { cause });
  }
}

export type InvokeCommand = (command: string, args: InvokeArgs, options: InvokeOptions) => Promise<unknown>;

export interface NativePrintDeps {
  loadInvoke: () => Promise<InvokeCommand>;
}

const bridgeDeps: NativePrintDeps = {
  loadInvoke: async () => (await import("../platform/bridge")).invoke,
};

/** The host's error text as the error the print dialogs explain. */
export function nativePrintErrorOf(reason: unknown): NativePrintError {
  const text = errorText(reason);
  if (text.startsWith("PrinterUnavailable")) return new NativePrintError("printerUnavailable", text);
  if (text.startsWith(NOT_RECORDED_TEXT)) return new NativePrintError("notRecorded", text);
  return new NativePrintError(text.includes(PRINTER_SILENT_TEXT) ? "printerSilent" : "printFailed", text);
}

/** The host's words when its own side of a print went away before it could answer. */
const ENDED_WITHOUT_ANSWER_TEXT = "PrintFailed: the print ended without an answer";

/**
 * Whether the failure is the host's own verdict on the document (not the bridge's, nor the host's
 * side going away unanswered). For a part's last document that verdict is final: a part the host let
 * go to print, or may have, is answered "printed" or with `MAY_PRINT_TEXT`.
 */
export function isHostVerdict(error: unknown): boolean {
  if (!(error instanceof NativePrintError) || error.detail === ENDED_WITHOUT_ANSWER_TEXT) return false;
  return error.detail.startsWith("PrintFailed: ") || error.detail.startsWith("PrinterUnavailable");
}

/** Whether the host's failure leaves the part able to print: its release got no answer. */
export function mayHavePrinted(error: unknown): boolean {
  return error instanceof NativePrintError && error.detail.endsWith(MAY_PRINT_TEXT);
}

/**
 * Hands one PDF document of a part to the host, once; never retried. The host holds the part's
 * printer job until its last document is in, and only then lets it print. An empty document with no
 * pages cancels the part's job: nothing of it prints.
 */
export async function printNative(request: PrintRequest, document: Uint8Array, deps: NativePrintDeps = bridgeDeps): Promise<NativePrintAnswer> {
  let answer: unknown;
  try {
    const invoke = await deps.loadInvoke();
    answer = await invoke("print_native", document, { headers: { [PRINT_REQUEST_HEADER]: encodeURIComponent(JSON.stringify(request)) } });
  } catch (reason) {
    throw nativePrintErrorOf(reason);
  }
  // Anything else would let a print that may not have happened read as done.
  if (!ANSWERS.includes(answer)) {
    throw new NativePrintError("printFailed", `PrintFailed: unexpected answer ${JSON.stringify(answer) ?? String(answer)}`);
  }
  return answer as NativePrintAnswer;
}

/**
 * The request that ends a part's job early (the host cancels it: nothing of the part prints, unless
 * it answers "released"): no pages, an empty document, the part's last.
 */
export function closingRequest(opened: PrintRequest): PrintRequest {
  return { ...opened, pages: 0, last: true };
}
