/** What the print dialog warns about before a batch goes out. */
import type { BatchRow } from "./batchRows";
import { positionLabel } from "./batchPrint";
import type { ReviewWarning } from "./review";

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** Dates in the past and corrected cells were seen on review; a blocked row is named on its own. */
const NOT_REPEATED: ReadonlySet<ReviewWarning> = new Set(["pastDate", "import", "overflow"]);

export interface WarnedRow {
  row: Pick<BatchRow, "id">;
  /** 1-based position among all rows. */
  position: number;
  warnings: readonly ReviewWarning[];
}

/**
 * The dialog's warnings: the missing pictures' text (given), the rows left out because their text
 * does not fit, then one line per printable row with what it was warned about.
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
  if (blocked.length > 0) {
    const rows = blocked.map((entry) => positionLabel(entry.position, count)).join(", ");
    lines.push(t("batch:print.leftOut", { count: blocked.length, rows }));
  }
  for (const entry of printable) {
    const shown = entry.warnings.filter((warning) => !NOT_REPEATED.has(warning));
    if (shown.length === 0) continue;
    const badges = shown.map((warning) => t(`batch:review.warnings.${warning}`)).join(", ");
    lines.push(`${positionLabel(entry.position, count)} — ${badges}`);
  }
  return lines;
}
