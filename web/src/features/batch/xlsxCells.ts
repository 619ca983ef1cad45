/**
 * The cells of one row of an Excel sheet's XML, walked in place: where each is written, its column,
 * type and style, and where its value, formula and inline text are. A sheet of 50,000 rows is some
 * half a million cells, so the walk makes no string and no object for a cell: the visitor is handed
 * one record, filled anew for every cell.
 */
import { columnIndex } from "./sheet";

export interface CellInfo {
  /** Where the cell is written in the row's content. */
  start: number;
  end: number;
  /** Its column by its reference; -1 when it has none (the column after the previous one). */
  col: number;
  /** Its type attribute ("n" when absent). */
  type: string;
  /** Its style index; -1 when it has none. */
  style: number;
  /** Where its value's text is; -1 without a value. */
  valueStart: number;
  valueEnd: number;
  formula: boolean;
  /** Where its inline text's content (inside `is`) is; -1 without one. */
  inlineStart: number;
  inlineEnd: number;
  /** A self-closed cell, holding nothing. */
  empty: boolean;
}

const GT = 62;
const SLASH = 47;

const cell: CellInfo = { start: 0, end: 0, col: -1, type: "n", style: -1, valueStart: -1, valueEnd: -1, formula: false, inlineStart: -1, inlineEnd: -1, empty: true };

function reset(start: number): CellInfo {
  cell.start = start;
  cell.end = start;
  cell.col = -1;
  cell.type = "n";
  cell.style = -1;
  cell.valueStart = cell.valueEnd = -1;
  cell.formula = false;
  cell.inlineStart = cell.inlineEnd = -1;
  cell.empty = true;
  return cell;
}

/**
 * Walks the cells of a row's content (what lies between its row tags). Cells written without a
 * namespace prefix (as Excel and most writers do) are read by position; others by the general
 * pattern. The record handed to `visit` is the same object every time.
 */
export function walkCells(content: string, visit: (cell: Readonly<CellInfo>) => void): void {
  if (content.includes(":c")) {
    walkByPattern(content, visit);
    return;
  }
  let at = 0;
  for (;;) {
    at = content.indexOf("<c", at);
    if (at < 0) return;
    const after = content.charCodeAt(at + 2);
    // "<c" opens a cell only when the name ends there.
    if (after !== 32 && after !== GT && after !== SLASH && after !== 9 && after !== 10 && after !== 13) {
      at += 2;
      continue;
    }
    const tagEnd = tagEndFrom(content, at);
    if (tagEnd < 0) return;
    const found = reset(at);
    found.col = columnAt(content, at, tagEnd);
    found.type = attributeAt(content, at, tagEnd, " t=") ?? "n";
    const style = attributeAt(content, at, tagEnd, " s=");
    found.style = style === null ? -1 : wholeNumber(style, 0, style.length);
    if (content.charCodeAt(tagEnd - 1) === SLASH) {
      found.end = tagEnd + 1;
      visit(found);
      at = found.end;
      continue;
    }
    const close = content.indexOf("</c>", tagEnd);
    if (close < 0) return;
    readBody(content, tagEnd + 1, close, found);
    found.end = close + 4;
    found.empty = false;
    visit(found);
    at = found.end;
  }
}

// A cell, self-closed or with its content; the close tag carries the open tag's prefix.
const CELL = /<((?:[\w.-]+:)?)c\b([^>]*?)(?:\/>|>([\s\S]*?)<\/\1c>)/g;
const CELL_COLUMN = /\sr\s*=\s*["']([A-Za-z]{1,3})\d/;
const CELL_TYPE = /\st\s*=\s*["']([^"']*)["']/;
const CELL_STYLE = /\ss\s*=\s*["'](\d+)["']/;
const VALUE = /<(?:[\w.-]+:)?v(?:\s[^>]*)?>([^<]*)<\/(?:[\w.-]+:)?v>/;
const FORMULA = /<(?:[\w.-]+:)?f[\s/>]/;
const INLINE = /<((?:[\w.-]+:)?)is(?:\s[^>]*)?>([\s\S]*?)<\/\1is>/;

function walkByPattern(content: string, visit: (cell: Readonly<CellInfo>) => void): void {
  for (const match of content.matchAll(CELL)) {
    const attributes = match[2]!;
    const body = match[3];
    const found = reset(match.index);
    found.end = match.index + match[0].length;
    const letters = CELL_COLUMN.exec(attributes);
    found.col = letters ? (columnIndex(letters[1]!) ?? -1) : -1;
    found.type = CELL_TYPE.exec(attributes)?.[1] ?? "n";
    found.style = Number(CELL_STYLE.exec(attributes)?.[1] ?? -1);
    if (body !== undefined) {
      const bodyStart = found.end - `</${match[1]}c>`.length - body.length;
      found.empty = false;
      found.formula = FORMULA.test(body);
      const value = VALUE.exec(body);
      if (value) {
        found.valueStart = bodyStart + value.index + value[0].indexOf(">") + 1;
        found.valueEnd = found.valueStart + value[1]!.length;
      }
      const inline = INLINE.exec(body);
      if (inline) {
        found.inlineStart = bodyStart + inline.index + inline[0].indexOf(">") + 1;
        found.inlineEnd = found.inlineStart + inline[2]!.length;
      }
    }
    visit(found);
  }
}

/** Reads a cell's content between `from` and `to` once, child tag by child tag. */
function readBody(text: string, from: number, to: number, into: CellInfo): void {
  for (let i = text.indexOf("<", from); i >= 0 && i < to; i = text.indexOf("<", i + 1)) {
    const name = text.charCodeAt(i + 1);
    const next = text.charCodeAt(i + 2);
    const named = next === GT || next === 32 || next === SLASH || next === 9 || next === 10 || next === 13;
    if (name === 102 /* f */ && named) into.formula = true;
    else if (name === 118 /* v */ && named && into.valueStart < 0) {
      const open = text.indexOf(">", i);
      if (open < 0 || open >= to || text.charCodeAt(open - 1) === SLASH) continue;
      const close = text.indexOf("</v>", open);
      if (close < 0 || close > to) continue;
      into.valueStart = open + 1;
      into.valueEnd = close;
      i = close;
    } else if (name === 105 /* i */ && next === 115 /* s */ && into.inlineStart < 0) {
      const after = text.charCodeAt(i + 3);
      if (after !== GT && after !== 32 && after !== SLASH) continue;
      const open = text.indexOf(">", i);
      if (open < 0 || open >= to) continue;
      if (text.charCodeAt(open - 1) === SLASH) {
        into.inlineStart = into.inlineEnd = open + 1;
        continue;
      }
      const close = text.indexOf("</is>", open);
      if (close < 0 || close > to) continue;
      into.inlineStart = open + 1;
      into.inlineEnd = close;
      i = close;
    }
  }
}

/** Where the tag from `at` ends (its ">"), quoted values passed over; -1 when it does not. */
function tagEndFrom(text: string, at: number): number {
  let quote = 0;
  for (let i = at + 1; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (quote !== 0) {
      if (code === quote) quote = 0;
    } else if (code === 34 || code === 39) quote = code;
    else if (code === GT) return i;
    else if (code === 60) return -1;
  }
  return -1;
}

/** Where `search` starts between `from` and `before`; -1 when it does not. */
function indexBefore(text: string, search: string, from: number, before: number): number {
  const at = text.indexOf(search, from);
  return at >= 0 && at < before ? at : -1;
}

/** An attribute's value inside the tag at `from`..`to`, looked up by `" name="`; null when absent. */
function attributeAt(text: string, from: number, to: number, key: string): string | null {
  const at = indexBefore(text, key, from, to);
  if (at < 0) return null;
  const quote = text.charCodeAt(at + key.length);
  if (quote !== 34 && quote !== 39) return null;
  const end = text.indexOf(String.fromCharCode(quote), at + key.length + 1);
  return end < 0 || end > to ? null : text.slice(at + key.length + 1, end);
}

/** The zero-based column of the cell reference in the tag at `from`..`to`; -1 without one. */
function columnAt(text: string, from: number, to: number): number {
  const at = indexBefore(text, " r=", from, to);
  if (at < 0) return -1;
  let col = 0;
  let letters = 0;
  for (let i = at + 4; i < to; i++) {
    const code = text.charCodeAt(i) | 32;
    if (code < 97 || code > 122) break;
    col = col * 26 + (code - 96);
    letters++;
  }
  return letters > 0 && letters <= 3 ? col - 1 : -1;
}

/** A whole number written between `from` and `to` (white space around allowed); -1 when it is not one. */
export function wholeNumber(text: string, from: number, to: number): number {
  let value = 0;
  let digits = 0;
  let ended = false;
  for (let i = from; i < to; i++) {
    const code = text.charCodeAt(i);
    if (code >= 48 && code <= 57) {
      if (ended) return -1;
      value = value * 10 + (code - 48);
      digits++;
    } else if (code === 32 || code === 9 || code === 10 || code === 13) {
      if (digits > 0) ended = true;
    } else return -1;
  }
  return digits > 0 && digits < 10 ? value : -1;
}
