/**
 * Keeping dates in order inside mixed-direction lines. A date printed inside an Arabic line (or an
 * Arabic month name inside a Latin one) can be reordered by the Unicode bidirectional algorithm;
 * such a date is wrapped in a left-to-right isolate, and only when the algorithm would really
 * reorder it, so ordinary lines carry no invisible characters.
 */
import bidiFactory from "bidi-js";
import type { FormattedDate } from "./dates";

export interface BidiMarks {
  /** Stands between the pieces of a date that formatting joined with left-to-right marks. */
  lrm: string;
  /** Opens a left-to-right isolate around a date. */
  lri: string;
  /** Closes the isolate. */
  pdi: string;
}

export const BIDI_MARKS: Readonly<BidiMarks> = { lrm: "\u200E", lri: "\u2066", pdi: "\u2069" };

/**
 * Stand-ins for the marks while a date field is fitted: noncharacters that no one types, measured
 * as nothing and turned back into the real marks before anything is drawn.
 */
export const MARK_PLACEHOLDERS: Readonly<BidiMarks> = { lrm: "\uFDD0", lri: "\uFDD1", pdi: "\uFDD2" };

const PLACEHOLDER = /[\uFDD0-\uFDD2]/;
const PLACEHOLDERS = /[\uFDD0-\uFDD2]/g;
const REAL_MARK_OF: Readonly<Record<string, string>> = {
  "\uFDD0": BIDI_MARKS.lrm,
  "\uFDD1": BIDI_MARKS.lri,
  "\uFDD2": BIDI_MARKS.pdi,
};

export function hasMarkPlaceholders(text: string): boolean {
  return PLACEHOLDER.test(text);
}

export function stripMarkPlaceholders(text: string): string {
  return text.replace(PLACEHOLDERS, "");
}

export function realiseMarkPlaceholders(text: string): string {
  return text.replace(PLACEHOLDERS, (ch) => REAL_MARK_OF[ch] ?? ch);
}

export type TextDirection = "ltr" | "rtl";

/** A part of a field's text: plain text, or a formatted date that must keep its pieces in order. */
export type TextPart = string | FormattedDate;

export function isFormattedDate(part: TextPart): part is FormattedDate {
  return typeof part !== "string";
}

let bidi: ReturnType<typeof bidiFactory> | null = null;
function bidiEngine(): ReturnType<typeof bidiFactory> {
  bidi ??= bidiFactory();
  return bidi;
}

/** The logical index of the character drawn at each visual position, left to right. */
export function visualOrder(text: string, direction: TextDirection): number[] {
  const engine = bidiEngine();
  const levels = engine.getEmbeddingLevels(text, direction);
  const order = Array.from({ length: text.length }, (_, i) => i);
  for (const segment of engine.getReorderSegments(text, levels)) {
    const [start = 0, end = -1] = segment;
    const reversed = order.slice(start, end + 1).reverse();
    order.splice(start, reversed.length, ...reversed);
  }
  return order;
}

/**
 * The piece each character of a date's text belongs to (-1 for the marks between pieces). A text
 * that is not made of its pieces counts as one piece, so only its unbroken placement is checked.
 */
function pieceNumbers(date: FormattedDate): number[] {
  const numbers: number[] = [];
  let pos = 0;
  for (let piece = 0; piece < date.pieces.length; piece += 1) {
    const text = date.pieces[piece] ?? "";
    if (!date.text.startsWith(text, pos)) return Array.from({ length: date.text.length }, () => 0);
    for (let i = 0; i < text.length; i += 1) numbers.push(piece);
    pos += text.length;
    while (date.text.charAt(pos) === BIDI_MARKS.lrm) {
      numbers.push(-1);
      pos += 1;
    }
  }
  if (pos !== date.text.length) return Array.from({ length: date.text.length }, () => 0);
  return numbers;
}

/**
 * Whether the date, laid out between `before` and `after` in a paragraph of the given direction,
 * is drawn as one unbroken stretch with its pieces left to right in their own order.
 */
export function showsInOrder(before: string, date: FormattedDate, after: string, direction: TextDirection): boolean {
  if (date.text.length === 0) return true;
  const order = visualOrder(before + date.text + after, direction);
  const start = before.length;
  const end = start + date.text.length;
  const pieces = pieceNumbers(date);
  let first = -1;
  let last = -1;
  let previousPiece = -1;
  for (let visual = 0; visual < order.length; visual += 1) {
    const logical = order[visual] as number;
    if (logical < start || logical >= end) continue;
    if (first < 0) first = visual;
    last = visual;
    const piece = pieces[logical - start] as number;
    if (piece < 0) continue;
    if (piece < previousPiece) return false;
    previousPiece = piece;
  }
  return last - first + 1 === date.text.length;
}

function joinedWithMarks(date: FormattedDate): boolean {
  return date.pieces.length > 1 && date.text !== date.pieces.join("") && date.text === date.pieces.join(BIDI_MARKS.lrm);
}

/**
 * Joins a field's parts, wrapping in a left-to-right isolate every date that the bidirectional
 * algorithm would otherwise show broken up or out of order. Isolating one date changes the
 * layout around the others, so the check repeats until nothing changes.
 */
export function isolateDateParts(
  parts: readonly TextPart[],
  detectDirection: (text: string) => TextDirection,
  marks: Readonly<BidiMarks> = BIDI_MARKS,
): string {
  const working = parts.map((part) => (isFormattedDate(part) ? part.text : part));
  const isolated = parts.map(() => false);
  let changed = true;
  while (changed) {
    changed = false;
    parts.forEach((part, i) => {
      if (!isFormattedDate(part) || isolated[i]) return;
      const before = working.slice(0, i).join("");
      const after = working.slice(i + 1).join("");
      const direction = detectDirection(before + (working[i] as string) + after);
      if (showsInOrder(before, part, after, direction)) return;
      // Real marks here, whatever the output uses, so the next checks see this isolate.
      working[i] = BIDI_MARKS.lri + part.text + BIDI_MARKS.pdi;
      isolated[i] = true;
      changed = true;
    });
  }
  return parts
    .map((part, i) => {
      if (!isFormattedDate(part)) return part;
      const text = joinedWithMarks(part) ? part.pieces.join(marks.lrm) : part.text;
      return isolated[i] ? marks.lri + text + marks.pdi : text;
    })
    .join("");
}

const OPENERS: ReadonlySet<string> = new Set(["\u2066", "\u2067", "\u2068"]);
const POP_ISOLATE = "\u2069";

/**
 * Makes every line of a wrapped text self-contained: a line that starts inside an isolate opened
 * on an earlier line gets that opener again in front, and every line closes what it leaves open.
 */
export function balanceIsolates(lines: readonly string[]): string[] {
  const open: string[] = [];
  return lines.map((line) => {
    if (line === "") return line;
    const head = open.join("");
    for (const ch of line) {
      if (OPENERS.has(ch)) open.push(ch);
      else if (ch === POP_ISOLATE && open.length > 0) open.pop();
    }
    return head + line + POP_ISOLATE.repeat(open.length);
  });
}
