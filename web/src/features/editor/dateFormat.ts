/**
 * What the date format builder may store and how it switches a field between a printed date and
 * date boxes. The pattern language itself (tokens, problems, formatting) lives with the model;
 * this module decides which patterns a field accepts, what writing one changes, and what the
 * builder offers and previews.
 */
import { dateBoxChars, datePatternProblem, isDatePattern, legacyDatePatterns, parseDatePattern, type DatePatternProblem } from "@/app/model/dates";
import { defaultFieldLabels, newField } from "@/app/model/fields";
import { boxesWidth } from "@/app/model/geometry";
import type { DigitSet } from "@/app/model/digits";
import type { BoxesOptions, Field } from "@/app/model/template";
import { roundMm } from "./rounding";

export const FALLBACK_DATE_PATTERN = "DD/MM/YYYY";
export const FALLBACK_BOXES_FORMAT = "DDMMYYYY";

/** Part buttons: every token for a date, only the ones a box can hold for date boxes. */
export const datePartTokens = ["D", "DD", "M", "MM", "MMM", "MMMM", "YY", "YYYY"] as const;
export const boxesPartTokens = ["DD", "MM", "YY", "YYYY"] as const;

/** Tokens that would print a varying number of characters or letters, which boxes cannot hold. */
const NOT_IN_BOXES: ReadonlySet<string> = new Set(["D", "M", "MMM", "MMMM"]);

const isBoxesField = (field: Pick<Field, "type">) => field.type === "date_boxes";

/** The pattern the field stores: a boxes field's format, else its date pattern. */
export function datePatternOf(field: Field): string {
  if (isBoxesField(field)) return field.boxes?.format ?? "";
  return field.date?.pattern ?? FALLBACK_DATE_PATTERN;
}

/** A date from an earlier version, printed in written order with the text around it. */
export function isLegacyDate(field: Field): boolean {
  return field.type === "date" && field.date?.legacy === true;
}

/** Days and months become two digits each; years and text stay ("D MMMM YYYY" → "DD MM YYYY"). */
export function toBoxesPattern(pattern: string): string {
  return parseDatePattern(pattern)
    .pieces.map((piece) => {
      if (piece.kind === "text") return piece.text;
      if (piece.token.startsWith("D")) return "DD";
      if (piece.token.startsWith("M")) return "MM";
      return piece.token;
    })
    .join("");
}

export type DateBuilderProblem = DatePatternProblem | { kind: "boxes"; run: string };

/**
 * What is wrong with a text for this field, or null. A boxes field refuses a new format with a
 * token that cannot go in boxes; the stored format is let through so an old one keeps working.
 */
export function dateTextProblem(field: Field, text: string): DateBuilderProblem | null {
  const problem = datePatternProblem(text);
  if (problem) return problem;
  if (!isBoxesField(field) || text === datePatternOf(field)) return null;
  const bad = parseDatePattern(text).pieces.find((piece) => piece.kind === "part" && NOT_IN_BOXES.has(piece.token));
  return bad?.kind === "part" ? { kind: "boxes", run: bad.token } : null;
}

const charLength = (text: string) => Array.from(text).length;

const defaultBoxes = (): BoxesOptions => newField("date_boxes").boxes as BoxesOptions;

const boxesOf = (field: Field): BoxesOptions => field.boxes ?? defaultBoxes();

/** New boxes options and the first zone widened or narrowed to hold them. */
export function patchDateBoxes(field: Field, changes: Partial<BoxesOptions>): Pick<Field, "boxes" | "zones"> {
  const boxes = { ...boxesOf(field), ...changes };
  const [first, ...rest] = field.zones;
  const zones = first ? [{ ...first, w: roundMm(boxesWidth(boxes)) }, ...rest] : field.zones;
  return { boxes, zones };
}

/**
 * The changes that writing `text` makes, or null when nothing is written: an invalid text, or the
 * stored pattern again (which is written only to end a legacy date's old layout).
 */
export function dateTextChanges(field: Field, text: string): Partial<Field> | null {
  if (dateTextProblem(field, text) !== null) return null;
  if (text === datePatternOf(field) && !isLegacyDate(field)) return null;
  if (isBoxesField(field)) return patchDateBoxes(field, { format: text, count: charLength(text) });
  return { date: { pattern: text } };
}

const sameLabels = (a: Field["label"], b: Field["label"]) => a.en === b.en && a.ar === b.ar;

/**
 * The field as a printed date or as date boxes. The label follows only while it is the old
 * type's default; a field already of the target type comes back unchanged.
 */
export function switchDateKind(field: Field, toBoxes: boolean): Field {
  const target = toBoxes ? "date_boxes" : "date";
  if (field.type === target) return field;
  const label = sameLabels(field.label, defaultFieldLabels[field.type]) ? { ...defaultFieldLabels[target] } : field.label;
  const pattern = datePatternOf(field);
  const { date: _date, boxes: _boxes, ...rest } = field;
  if (toBoxes) {
    const format = toBoxesPattern(pattern) || FALLBACK_BOXES_FORMAT;
    const base: Field = { ...rest, type: target, label, boxes: defaultBoxes() };
    return { ...base, ...patchDateBoxes(base, { format, count: charLength(format) }) };
  }
  return { ...rest, type: target, label, date: { pattern: isDatePattern(pattern) ? pattern : FALLBACK_DATE_PATTERN } };
}

/** The keys the switch removes, set to undefined, so a merging writer drops them too. */
export function switchDateKindChanges(field: Field, toBoxes: boolean): Partial<Field> | null {
  const next = switchDateKind(field, toBoxes);
  if (next === field) return null;
  return toBoxes ? { ...next, date: undefined } : { ...next, boxes: undefined };
}

// ---------------------------------------------------------------------------------------------
// Presets

const BOXES_PRESETS: readonly string[] = [...new Set([FALLBACK_BOXES_FORMAT, ...legacyDatePatterns.map(toBoxesPattern)])];

/** Short and long month names are one choice in Arabic, which has no short names. */
const monthNameKey = (pattern: string) => pattern.replace(/M+/g, (run) => (run.length >= 3 ? "M*" : run));

/** The presets the builder offers a field, in order. */
export function datePresets(field: Pick<Field, "type" | "lang">, stored: string): string[] {
  if (isBoxesField(field)) return [...BOXES_PRESETS];
  if (field.lang !== "ar") return [...legacyDatePatterns];
  const byKey = new Map<string, string>();
  for (const pattern of legacyDatePatterns) {
    const key = monthNameKey(pattern);
    const kept = byKey.get(key);
    if (kept === undefined || pattern === stored) byKey.set(key, pattern);
  }
  return [...byKey.values()];
}

/** The preset buttons' texts: the sample, and the pattern after it where two samples read alike. */
export function presetLabels(presets: readonly string[], sample: (pattern: string) => string): { pattern: string; sample: string; label: string }[] {
  const samples = presets.map(sample);
  return presets.map((pattern, i) => {
    const text = samples[i] as string;
    const repeated = samples.some((other, j) => j !== i && other === text);
    return { pattern, sample: text, label: repeated ? `${text} ${pattern}` : text };
  });
}

/** The tokens of the text, for highlighting the part buttons. */
export function tokensIn(text: string): Set<string> {
  const tokens = new Set<string>();
  for (const piece of parseDatePattern(text).pieces) if (piece.kind === "part") tokens.add(piece.token);
  return tokens;
}

// ---------------------------------------------------------------------------------------------
// Editing the input

export interface InsertResult {
  text: string;
  caret: number;
}

/** `part` put in place of the selection, or at the end when there is none to go by. */
export function insertIntoPattern(text: string, part: string, selection: { start: number; end: number } | null): InsertResult {
  if (selection === null) return { text: text + part, caret: text.length + part.length };
  const start = Math.max(0, Math.min(selection.start, text.length));
  const end = Math.max(start, Math.min(selection.end, text.length));
  return { text: text.slice(0, start) + part + text.slice(end), caret: start + part.length };
}

// ---------------------------------------------------------------------------------------------
// Boxes

/** The number of boxes that hold a digit: one per D, M or Y. */
export function digitBoxCount(format: string): number {
  let count = 0;
  for (const ch of format) if (ch === "D" || ch === "M" || ch === "Y") count += 1;
  return count;
}

export interface BoxSlot {
  /** Millimetres from the zone's left edge, where the printed box starts. */
  xMm: number;
  wMm: number;
  /** A digit box is drawn with its frame; any other character leaves an empty slot. */
  framed: boolean;
  char: string;
}

/**
 * The preview of a boxes format laid out as it prints: every character of the format takes one
 * box width plus the gap, so separators are empty slots exactly as wide as a box.
 */
export function boxSlots(format: string, iso: string, digits: DigitSet, boxes: Pick<BoxesOptions, "boxW" | "gap">): BoxSlot[] {
  const chars = dateBoxChars(iso, format, digits);
  return Array.from(format).map((ch, i) => ({
    xMm: i * (boxes.boxW + boxes.gap),
    wMm: boxes.boxW,
    framed: ch === "D" || ch === "M" || ch === "Y",
    char: chars[i] ?? "",
  }));
}

