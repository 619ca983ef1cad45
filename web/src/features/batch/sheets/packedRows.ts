/**
 * Rows of cells packed to cross between threads: a kind per cell, the numbers in one typed array and
 * the texts in one string. A structured clone of half a million cell objects costs the sending
 * thread and the page more than reading them did; these arrays are moved, not copied, and the page
 * makes its cells from them in one pass.
 */
import type { RowGroup } from "./odsSheet";
import { EMPTY_CELL, type SheetCell } from "./sheet";

export interface PackedRows {
  /** The first row's index; the rows follow on from it. */
  from: number;
  /** Where each row's cells start in `kinds`, and one more for where the last ends. A row of none was not there. */
  starts: Int32Array;
  /** A kind per cell. */
  kinds: Uint8Array;
  /** The value of each number cell, in order. */
  numbers: Float64Array;
  /** Each text cell's text and each shown number's text, one after another. */
  texts: string;
  /** Where each of those texts ends in `texts`. */
  ends: Int32Array;
  /** Cells of any other kind (errors), in order. */
  others: SheetCell[];
}

// A cell's kind in `kinds`: none there, the shared empty cell, a text, a number (a date, one with the
// text it shows), true, false, or one of `others`.
const HOLE = 0;
const EMPTY = 1;
const TEXT = 2;
const NUMBER = 3;
const DATE = 4;
const SHOWN = 5;
const TRUE = 6;
const FALSE = 7;
const OTHER = 8;
type Kind = typeof HOLE | typeof EMPTY | typeof TEXT | typeof NUMBER | typeof DATE | typeof SHOWN | typeof TRUE | typeof FALSE | typeof OTHER;

function kindOf(cell: SheetCell | undefined): Kind {
  if (cell === undefined) return HOLE;
  switch (cell.kind) {
    case "empty":
      return EMPTY;
    case "text":
      return TEXT;
    case "number":
      return cell.isDate ? DATE : cell.display === undefined ? NUMBER : SHOWN;
    case "bool":
      return cell.value ? TRUE : FALSE;
    default:
      return OTHER;
  }
}

/** The rows packed; a missing row is one of no cells. */
export function packRows(from: number, rows: ReadonlyArray<ReadonlyArray<SheetCell | undefined> | undefined>): PackedRows {
  let cells = 0;
  let numbered = 0;
  let texted = 0;
  for (const row of rows) {
    if (!row) continue;
    cells += row.length;
    for (let c = 0; c < row.length; c++) {
      const kind = kindOf(row[c]);
      if (kind === NUMBER || kind === DATE || kind === SHOWN) numbered++;
      if (kind === TEXT || kind === SHOWN) texted++;
    }
  }
  const starts = new Int32Array(rows.length + 1);
  const kinds = new Uint8Array(cells);
  const numbers = new Float64Array(numbered);
  const ends = new Int32Array(texted);
  const texts: string[] = [];
  let textEnd = 0;
  const others: SheetCell[] = [];
  let at = 0;
  let n = 0;
  for (let r = 0; r < rows.length; r++) {
    starts[r] = at;
    const row = rows[r];
    if (!row) continue;
    for (let c = 0; c < row.length; c++, at++) {
      const cell = row[c];
      const kind = kindOf(cell);
      kinds[at] = kind;
      if (cell === undefined) continue;
      if (cell.kind === "number") numbers[n++] = cell.value;
      const text = cell.kind === "text" ? cell.text : kind === SHOWN ? (cell as { display: string }).display : null;
      if (text !== null) {
        textEnd += text.length;
        ends[texts.length] = textEnd;
        texts.push(text);
      } else if (kind === OTHER) others.push(cell);
    }
  }
  starts[rows.length] = at;
  return { from, starts, kinds, numbers, texts: texts.join(""), ends, others };
}

/** The buffers a message of these rows moves rather than copies. */
export const packedBuffers = (packed: PackedRows): ArrayBuffer[] => [packed.starts.buffer, packed.kinds.buffer, packed.numbers.buffer, packed.ends.buffer] as ArrayBuffer[];

/** Unpacks the rows into `rows` at their indexes; a row of no cells stays a hole. */
export function unpackRows(packed: PackedRows, rows: (SheetCell[] | undefined)[]): void {
  const { starts, kinds, numbers, texts, ends, others } = packed;
  let n = 0;
  let t = 0;
  let o = 0;
  const text = () => texts.slice(t === 0 ? 0 : ends[t - 1]!, ends[t++]!);
  for (let r = 0; r + 1 < starts.length; r++) {
    const start = starts[r]!;
    const end = starts[r + 1]!;
    if (end === start) continue;
    const cells = new Array<SheetCell>(end - start);
    for (let at = start; at < end; at++) {
      let cell: SheetCell | undefined;
      switch (kinds[at] as Kind) {
        case HOLE:
          continue;
        case EMPTY:
          cell = EMPTY_CELL;
          break;
        case TEXT:
          cell = { kind: "text", text: text() };
          break;
        case NUMBER:
          cell = { kind: "number", value: numbers[n++]!, isDate: false };
          break;
        case DATE:
          cell = { kind: "number", value: numbers[n++]!, isDate: true };
          break;
        case SHOWN:
          cell = { kind: "number", value: numbers[n++]!, isDate: false, display: text() };
          break;
        case TRUE:
          cell = { kind: "bool", value: true };
          break;
        case FALSE:
          cell = { kind: "bool", value: false };
          break;
        default:
          cell = others[o++]!;
      }
      cells[at - start] = cell;
    }
    rows[packed.from + r] = cells;
  }
}

/** A tail reader's row groups packed: their cells as rows, the rest of each in typed arrays. */
export interface PackedGroups {
  cells: PackedRows;
  repeats: Float64Array;
  /** Each group's filled cells and characters, one after the other. */
  sizes: Float64Array;
  /** Each group's flags: 1 holds something, 2 cut at the columns. */
  flags: Uint8Array;
  /** The groups with formulas without a value: the group's index, then its columns. */
  formulas: number[][];
}

export function packGroups(groups: readonly RowGroup[]): PackedGroups {
  const repeats = new Float64Array(groups.length);
  const sizes = new Float64Array(groups.length * 2);
  const flags = new Uint8Array(groups.length);
  const formulas: number[][] = [];
  groups.forEach((group, at) => {
    repeats[at] = group.repeat;
    sizes[at * 2] = group.filled;
    sizes[at * 2 + 1] = group.chars;
    flags[at] = (group.holds ? 1 : 0) | (group.cutCols ? 2 : 0);
    if (group.formulas.length > 0) formulas.push([at, ...group.formulas]);
  });
  return { cells: packRows(0, groups.map((group) => group.cells)), repeats, sizes, flags, formulas };
}

export const groupBuffers = (packed: PackedGroups): ArrayBuffer[] => [...packedBuffers(packed.cells), packed.repeats.buffer, packed.sizes.buffer, packed.flags.buffer] as ArrayBuffer[];

export function unpackGroups(packed: PackedGroups): RowGroup[] {
  const cells: (SheetCell[] | undefined)[] = [];
  unpackRows(packed.cells, cells);
  const formulas = new Map(packed.formulas.map(([at, ...columns]) => [at!, columns]));
  return Array.from(packed.repeats, (repeat, at) => ({
    repeat,
    cells: cells[at] ?? [],
    filled: packed.sizes[at * 2]!,
    chars: packed.sizes[at * 2 + 1]!,
    formulas: formulas.get(at) ?? [],
    holds: (packed.flags[at]! & 1) !== 0,
    cutCols: (packed.flags[at]! & 2) !== 0,
  }));
}
