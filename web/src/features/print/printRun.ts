/** The plain rules of a print run: what the dialog shows is worked out here from the parts and the step. */
import { fitsOnA4 } from "../../app/print";
import type { PrintRotation } from "../../app/data/repos/printerProfiles";
import type { ChequeJob } from "../../app/model/cheque";

/** One part of a print run, given by the screen that prints. */
export interface PrintPart {
  /** One text per cheque, in print order. */
  labels: readonly string[];
  /**
   * Saves the screen's draft cheques, about to go to `printerName`'s printer, and answers their
   * jobs, with the cheque ids.
   */
  prepare(printerName: string): Promise<ChequeJob[]>;
  /** Records the first `goodCount` cheques of the part as printed on `printerName`. */
  confirm(goodCount: number, printerName: string): Promise<void>;
  /**
   * None of the part's cheques came out: the send failed or was cancelled, or the user said none
   * printed. Never fails; a part that keeps nothing about its sending leaves it out.
   */
  release?(): Promise<void>;
  /** The batch the part's cheques belong to, once prepared; none for a print that is no batch's. */
  batchId?(): string | null;
}

export type PrintStep =
  | { kind: "setup" }
  | { kind: "sending"; part: number }
  | { kind: "check"; part: number }
  | {
      kind: "confirm";
      part: number;
      partial: boolean;
      good: string;
      /**
       * The printer server never confirmed that the part was let go to print: it may have printed,
       * or may still print, and the question says so itself.
       */
      releaseUnconfirmed?: boolean;
    };

export interface ChequeSize {
  widthMm: number;
  heightMm: number;
}

export interface RunCounters {
  total: number;
  /** Cheques of the parts before the current one. */
  before: number;
  /** Cheques up to and including the current part. */
  through: number;
}

export function runCounters(parts: readonly Pick<PrintPart, "labels">[], part: number): RunCounters {
  const counts = parts.map((entry) => entry.labels.length);
  const sum = (list: number[]) => list.reduce((a, b) => a + b, 0);
  const before = sum(counts.slice(0, part));
  return { total: sum(counts), before, through: before + (counts[part] ?? 0) };
}

/** The big counter: "3 / 5", or while a part of several is sent, "2–4 / 5"; always left to right. */
export function counterText(counters: RunCounters, partSize: number, sending: boolean): string {
  const { total, before, through } = counters;
  return sending && partSize > 1 ? `${before + 1}\u2013${through} / ${total}` : `${through} / ${total}`;
}

/** How many of the cheques would fall off the A4 page at the profile's turn (none for a PDF). */
export function offPageCount(sizes: readonly ChequeSize[], rotation: PrintRotation, pdf: boolean): number {
  if (pdf) return 0;
  return sizes.filter((size) => !fitsOnA4(size.widthMm, size.heightMm, rotation)).length;
}

export const WARNINGS_SHOWN = 4;

/**
 * Whether the screen asks again about cheques sent and never answered for: a batch does, with its
 * question about sent rows; the fill screen ("single") and the history's reprint end with the dialog.
 */
export function asksAgain(variant: string | undefined): boolean {
  return variant !== "single" && variant !== "reprint";
}
