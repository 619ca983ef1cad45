import { errorText } from "@/app/model/errorText";
/** The page's side of the host's silent print, and the errors a print ends with. */

/** One call's pages: their size, the system printer (null: the system's default) and their count. */
export interface PrintRequest {
  pageWidthMm: number;
  pageHeightMm: number;
  printer?: string | null;
  pages: number;
}

export type NativePrintAnswer = "printed" | "cancelled";

export type NativePrintErrorCode = "printerUnavailable" | "printFailed";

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
 * A print that failed after some of its pages had already gone to the printer: those may have come
 * out, so the user is asked how many did rather than told that nothing printed.
 */
export class PrintPartlySentError extends Error {
  override readonly name = "PrintPartlySentError";
  /** Pages the host had accepted before the failure. */
  readonly sentPages: number;

  constructor(sentPages: number, cause: unknown) {
    super(`print failed after ${sentPages} page(s) were sent`, { cause });
    this.sentPages = sentPages;
  }
}

export type InvokeCommand = (command: string, args: Record<string, unknown>) => Promise<unknown>;

export interface NativePrintDeps {
  loadInvoke: () => Promise<InvokeCommand>;
}

const bridgeDeps: NativePrintDeps = {
  loadInvoke: async () => (await import("../platform/bridge")).invoke,
};

/** The host's error text as the error the print dialogs explain. */
export function nativePrintErrorOf(reason: unknown): NativePrintError {
  const text = errorText(reason);
  return new NativePrintError(text.startsWith("PrinterUnavailable") ? "printerUnavailable" : "printFailed", text);
}

/** Prints the shown pages through the host, once; never retried. */
export async function printNative(request: PrintRequest, deps: NativePrintDeps = bridgeDeps): Promise<NativePrintAnswer> {
  let answer: unknown;
  try {
    const invoke = await deps.loadInvoke();
    answer = await invoke("print_native", { request });
  } catch (reason) {
    throw nativePrintErrorOf(reason);
  }
  // Anything else would let a print that may not have happened read as done.
  if (answer !== "printed" && answer !== "cancelled") {
    throw new NativePrintError("printFailed", `PrintFailed: unexpected answer ${JSON.stringify(answer) ?? String(answer)}`);
  }
  return answer;
}
