/** What the print dialog warns about before a batch goes out. */
import type { BatchRow } from "./batchRows";
import { positionLabel } from "./batchPrint";
import { amountBlockingWarnings, repeatWarnings, type ReviewWarning } from "./review";

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** Dates in the past and corrected cells were seen on review; a blocked row is named on its own. */
const NOT_REPEATED: ReadonlySet<ReviewWarning> = new Set(["pastDate", "import", "overflow", ...amountBlockingWarnings]);

export interface WarnedRow {
  row: Pick<BatchRow, "id">;
  /** 1-based position among all rows. */
  position: number;
  warnings: readonly ReviewWarning[];
}

/** Whether a blocked row is left out for want of an amount (else its text does not fit). */
const lacksAmount = (entry: WarnedRow) => entry.warnings.some((warning) => amountBlockingWarnings.has(warning));

/**
 * The dialog's warnings: the missing pictures' text (given), the rows left out, each line with its
 * reason (no amount above zero; text that does not fit), then one line per printable row with what
 * it was warned about.
 */
export function batchPrintWarnings(
  t: Translate,
  count: number,
  blocked: readonly WarnedRow[],
  printable: readonly WarnedRow[],
  missingImages: string | null,
): string[] {
  const lines: string[] = [];
  if (missingImages) lines.push(missingImages);
  // Positions read left to right inside a right-to-left line ("3 / 10" would read "10 / 3").
  const isolated = (text: string) => `\u2066${text}\u2069`;
  const leftOut = (entries: readonly WarnedRow[], key: string) => {
    if (entries.length === 0) return;
    const rows = isolated(entries.map((entry) => positionLabel(entry.position, count)).join(", "));
    lines.push(t(key, { count: entries.length, rows }));
  };
  leftOut(blocked.filter(lacksAmount), "batch:print.leftOutAmount");
  leftOut(blocked.filter((entry) => !lacksAmount(entry)), "batch:print.leftOut");
  for (const entry of printable) {
    const shown = entry.warnings.filter((warning) => !NOT_REPEATED.has(warning));
    if (shown.length === 0) continue;
    const badges = shown.map((warning) => t(`batch:review.warnings.${warning}`)).join(", ");
    lines.push(`${isolated(positionLabel(entry.position, count))} — ${badges}`);
  }
  return lines;
}

/** How many of the rows about to print are, or may be, on paper already: each needs the user's word. */
export function repeatCount(printable: readonly Pick<WarnedRow, "warnings">[]): number {
  return printable.filter((entry) => entry.warnings.some((warning) => repeatWarnings.has(warning))).length;
}
