/** The mapping step's notice of a sheet cut at the limits: only what was cut, its numbers grouped. */
import { MAX_SHEET_CELLS, MAX_SHEET_COLS, MAX_SHEET_TEXT } from "./sheets/readLimits";
import type { WorkbookIssue } from "./sheets/sheet";

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** A number inside a translated sentence: grouped, and kept in its own order. */
export const groupedNumber = (count: number): string => `\u2068${count.toLocaleString("en-US")}\u2069`;

/** The notice's sentences: the rows the sheet was read to and why, the columns when they were cut, then the advice. */
export function truncationNotice(t: Translate, issue: Extract<WorkbookIssue, { code: "sheet-truncated" }>): string {
  const cut = new Set(issue.cut);
  const rows = groupedNumber(issue.rows);
  const sentences: string[] = [];
  if (cut.has("cells")) sentences.push(t("mapping.truncated.cells", { rows, limit: groupedNumber(MAX_SHEET_CELLS) }));
  else if (cut.has("chars")) sentences.push(t("mapping.truncated.chars", { rows, limit: groupedNumber(MAX_SHEET_TEXT) }));
  else if (cut.has("rows")) sentences.push(t("mapping.truncated.rows", { rows }));
  if (cut.has("cols")) sentences.push(t("mapping.truncated.cols", { cols: groupedNumber(MAX_SHEET_COLS) }));
  sentences.push(t("mapping.truncated.advice"));
  return sentences.join(" ");
}
