/**
 * An OpenDocument spreadsheet's content (all its tables in one XML part) reduced, as it is inflated,
 * to what the batch keeps of one table. A cell may say it repeats across thousands of columns in a
 * row repeated a million times, and the library makes every one of them: here repeats are cut to
 * the limits, the other tables keep only their names, and everything around the tables (the number
 * formats the dates are known by) is copied as written.
 */
import { MAX_CELL_CHARS, MAX_PART_BYTES, MAX_SHEET_COLS, MAX_SHEET_ROWS, ReadRefused, SheetBudget } from "./readLimits";
import { cellRef } from "./sheet";
import { ELEMENT_CHARS, TAG_CHARS } from "./xlsxSheet";
import { attribute, scanXml, xmlTextLength, type XmlTag } from "./xmlStream";

export interface OdsContent {
  xml: string;
  /** Something past the limits was dropped from the chosen table. */
  truncated: boolean;
  /** The first row not read because the table's cells or characters ran out; null when they did not. */
  cutAt: number | null;
}

const ROW_WRAPPERS = new Set(["table-row-group", "table-header-rows", "table-rows"]);
const CELLS = new Set(["table-cell", "covered-table-cell"]);

const repeat = (tag: string, name: string): number => {
  const value = Number(attribute(tag, name) ?? 1);
  return Number.isInteger(value) && value > 1 ? value : 1;
};

/** The same tag with the repeat attribute set to `count`. */
function withRepeat(tag: string, name: string, count: number): string {
  const pattern = new RegExp(`(\\s(?:[\\w.-]+:)?${name}\\s*=\\s*)(?:"[^"]*"|'[^']*')`);
  return tag.replace(pattern, `$1"${count}"`);
}

const ANNOTATION = /<(?:[\w.-]+:)?annotation\b[\s\S]*?<\/(?:[\w.-]+:)?annotation>/g;
const SPACES = /<(?:[\w.-]+:)?s\b([^>]*)\/?>/g;
const BREAKS = /<(?:[\w.-]+:)?(?:tab|line-break)\b[^>]*\/?>/g;
const PARAGRAPH_END = /<\/(?:[\w.-]+:)?p>/g;
const TAGS = /<[^>]*>/g;

/** The characters a cell's text stands for: its paragraphs, runs of spaces written as counts, tabs. */
function cellTextLength(open: string, content: string): number {
  const written = attribute(open, "string-value");
  if (written !== null) return xmlTextLength(written);
  let extra = 0;
  const body = content
    .replace(ANNOTATION, "")
    .replace(SPACES, (_, attributes: string) => {
      extra += Number(/c\s*=\s*["'](\d+)["']/.exec(attributes)?.[1] ?? 1);
      return "";
    })
    .replace(BREAKS, () => {
      extra++;
      return "";
    })
    .replace(PARAGRAPH_END, () => {
      extra++;
      return "";
    })
    .replace(TAGS, "");
  // Paragraphs are joined by a line break: one fewer than there are.
  return xmlTextLength(body) + Math.max(0, extra - 1);
}

/** Whether the library makes a value of a cell: a value type, a formula, or text. */
function cellFilled(open: string, content: string): boolean {
  return attribute(open, "value-type") !== null || attribute(open, "formula") !== null || /<(?:[\w.-]+:)?p\b/.test(content);
}

/** Reduces `content.xml` to table `index` (0-based) within the limits. */
export async function scanOdsContent(chunks: AsyncIterable<Uint8Array>, index: number): Promise<OdsContent> {
  const out: string[] = [];
  let copied = 0;
  const copy = (text: string) => {
    copied += text.length;
    if (copied > MAX_PART_BYTES) throw new ReadRefused({ kind: "part", part: "content.xml", limit: MAX_PART_BYTES });
    out.push(text);
  };
  const budget = new SheetBudget();
  let tables = -1;
  let chosen = false;
  let tableName = "";
  let cut = false;
  let truncated = false;
  let cutAt: number | null = null;
  let row = 0;
  let rowTag: XmlTag | null = null;
  let rowXml = "";
  let rowCells = 0;
  let rowText = 0;
  let col = 0;
  let cellTag: XmlTag | null = null;
  let cellColumns = 0;
  let inTable = false;

  const endRow = () => {
    const tag = rowTag!;
    rowTag = null;
    const repeats = repeat(tag.text, "number-rows-repeated");
    const room = Math.max(0, MAX_SHEET_ROWS - row);
    let kept = Math.min(repeats, room);
    if (rowCells > 0) {
      const fit = budget.takeRows(rowCells, rowText, kept);
      if (fit < kept) cutAt = row + fit;
      if (fit < repeats) {
        truncated = true;
        cut = true;
      }
      kept = fit;
    }
    if (kept > 0) {
      copy(kept < repeats ? withRepeat(tag.text, "number-rows-repeated", kept) : tag.text);
      copy(rowXml);
      copy(`</${tag.prefix}${tag.name}>`);
    }
    row += repeats;
  };

  const placeCell = (tag: XmlTag, content: string | null) => {
    const columns = repeat(tag.text, "number-columns-repeated");
    const start = col;
    col += columns;
    const filled = content !== null && cellFilled(tag.text, content);
    const kept = Math.min(columns, Math.max(0, MAX_SHEET_COLS - start));
    if (filled && kept < columns) truncated = true;
    if (kept === 0) return;
    const open = kept < columns ? withRepeat(tag.text, "number-columns-repeated", kept) : tag.text;
    if (content === null || tag.kind === "empty") {
      rowXml += open;
      return;
    }
    if (filled) {
      const text = cellTextLength(tag.text, content);
      if (text > MAX_CELL_CHARS) throw new ReadRefused({ kind: "cell", sheet: tableName, cell: cellRef(row, start), limit: MAX_CELL_CHARS });
      rowCells += kept;
      rowText += text * kept;
    }
    rowXml += `${open}${content}</${tag.prefix}${tag.name}>`;
  };

  await scanXml(
    chunks,
    {
      tag(tag) {
        if (tag.name === "table" && !inTable) {
          if (tag.kind === "close") return;
          tables++;
          chosen = tables === index;
          copy(tag.text);
          if (tag.kind === "empty") return;
          if (!chosen) {
            copy(`</${tag.prefix}${tag.name}>`);
            return "skip";
          }
          inTable = true;
          tableName = attribute(tag.text, "name") ?? "";
          return;
        }
        if (!inTable) {
          copy(tag.text);
          return;
        }
        if (tag.name === "table" && tag.kind === "close") {
          if (rowTag) endRow();
          inTable = false;
          copy(tag.text);
          return;
        }
        // Once the table was cut, its rows are passed over whole.
        if (cut) return tag.name === "table-row" && tag.kind === "open" ? "skip" : undefined;
        if (tag.name === "table-row") {
          if (tag.kind === "close") {
            if (rowTag) endRow();
            return;
          }
          if (rowTag) endRow();
          rowTag = tag;
          rowXml = "";
          rowCells = 0;
          rowText = 0;
          col = 0;
          if (tag.kind === "empty") endRow();
          return;
        }
        if (CELLS.has(tag.name) && rowTag) {
          if (tag.kind === "close") return;
          if (tag.kind === "empty") {
            placeCell(tag, null);
            return;
          }
          if (col >= MAX_SHEET_COLS || row >= MAX_SHEET_ROWS) {
            // Past the limits a cell's content is not looked at: taken to hold something.
            col += repeat(tag.text, "number-columns-repeated");
            truncated = true;
            return "skip";
          }
          cellTag = tag;
          cellColumns = col;
          return "capture";
        }
        if (ROW_WRAPPERS.has(tag.name) || !rowTag) copy(tag.text);
      },
      element(tag, content) {
        if (cellTag === tag) {
          col = cellColumns;
          placeCell(tag, content);
          cellTag = null;
        }
      },
      tooLong() {
        throw new ReadRefused({ kind: "cell", sheet: tableName, cell: cellRef(row, cellColumns), limit: MAX_CELL_CHARS });
      },
      between(text) {
        if (!inTable || !rowTag) {
          if (inTable && /^\s*$/.test(text)) return;
          copy(text);
        }
      },
    },
    { element: ELEMENT_CHARS, tag: TAG_CHARS },
  );
  return { xml: out.join(""), truncated, cutAt };
}
