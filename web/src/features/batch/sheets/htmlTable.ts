/**
 * An HTML table saved as a spreadsheet (.xls) bounded before the spreadsheet library reads it: the
 * library places each cell after the spans before it and looks every cell up against every span,
 * so a colspan of two billion or thousands of spans would take the page for minutes. Spans past the
 * limits are cut to them (what lies beyond is not read either way), and a table that merges more
 * cells than a batch's table ever does is refused.
 */
import { MAX_SHEET_COLS, MAX_SHEET_ROWS, ReadRefused } from "./readLimits";

/** Spanning cells an HTML table may hold: each cell is looked up against every one of them. */
export const MAX_SPANNING_CELLS = 256;

const CELL_TAG = /<t[dh]\b[^>]*>/gi;
const SPAN = /(\s(colspan|rowspan)\s*=\s*)(?:"([^"]*)"|'([^']*)'|([^\s"'>]*))/gi;

/** The HTML with every span within the limits; throws `ReadRefused` past the spanning cells allowed. */
export function boundHtmlTable(html: string): string {
  let spanning = 0;
  return html.replace(CELL_TAG, (tag) => {
    let spans = false;
    const bounded = tag.replace(SPAN, (_, head: string, which: string, double?: string, single?: string, bare?: string) => {
      const value = Number((double ?? single ?? bare ?? "").trim());
      const limit = which.toLowerCase() === "colspan" ? MAX_SHEET_COLS : MAX_SHEET_ROWS + 1;
      const kept = Number.isFinite(value) && value >= 1 ? Math.min(Math.floor(value), limit) : 1;
      if (kept > 1) spans = true;
      return `${head}"${kept}"`;
    });
    if (spans && ++spanning > MAX_SPANNING_CELLS) throw new ReadRefused({ kind: "spans", limit: MAX_SPANNING_CELLS });
    return bounded;
  });
}
