/**
 * Fitting a field's composed text into its zones: font size, horizontal condensing, line breaks
 * and the spread over zones, tried in a fixed order of tactics. Fitting runs for every field of
 * every cheque on the page's only script thread, so it works under a per-cheque budget of work and of
 * time, and gives up (reporting overflow) rather than stall the page on hostile input.
 */
import type { FieldFont, FitOptions, Zone } from "./template";

// ---------------------------------------------------------------------------------------------
// Types

export interface MeasureFont {
  family: string;
  sizePt: number;
  weight: number;
  letterSpacingPt: number;
}

/** Width in mm of a text at horizontal scale 1. */
export type TextMeasurer = (text: string, font: MeasureFont) => number;

export type FitOrder = "wrapFirst" | "shrinkFirst";
export type FitTactic = "natural" | "wrap" | "shrink" | "condense" | "overflow";

export interface FitBudget {
  work: number;
  ink: number;
  /** Fonts (family, weight, size) already measured under this budget; they cost less again. */
  measuredFonts?: Set<string>;
  /** When this budget first paid for a measurement, by `clock` (ms). */
  startedAt?: number;
  /** Set once the budget has run out of time (see `charge`). */
  outOfTime?: boolean;
  /** The clock time is read from; the page's own clock when absent. */
  clock?: () => number;
}

export interface FitRequest {
  text: string;
  zones: readonly Zone[];
  font: FieldFont;
  fit: FitOptions;
  fillChar: string;
  measure: TextMeasurer;
  order: FitOrder;
  budget?: FitBudget;
  lineHeight?: number;
}

export interface FitLine {
  text: string;
  fill: string;
  widthMm: number;
}

export interface FitResult {
  sizePt: number;
  scaleX: number;
  zones: { lines: FitLine[] }[];
  tactic: FitTactic;
  overflow: boolean;
  lineHeightMm: number;
}

// ---------------------------------------------------------------------------------------------
// Constants

const TOLERANCE_MM = 0.01;
const DEFAULT_LINE_HEIGHT = 1.2;
const MM_PER_PT = 25.4 / 72;
const SHRINK_STEP_PT = 0.25;
const MAX_SHRINK_STEPS = 200;
const CONDENSE_STEPS = 12;
const MAX_STACKED_LINES = 100;
const MAX_FILL_CHARS = 2000;
const EPSILON = 1e-9;
const NBSP = "\u00A0";

const FRESH_WORK = 2_000_000;
const FRESH_INK = 250_000;
const NEW_FONT_COST = 200;
const LINE_INK = 20;

/**
 * Time is a budget too, but only for a cheque that has already done far more work than any
 * ordinary one (the heaviest of a 12-field cheque is about 6,000 units): ordinary cheques never
 * read the clock, so how fast the machine runs never changes their result, while a hostile one
 * gives up once it has taken this long since its first measurement.
 */
const TIMED_AFTER_WORK = 30_000;
const TIME_LIMIT_MS = 50;
/**
 * A text longer than this (in UTF-16 code units) is measured in pieces of about this length, so
 * that no single measurement holds the page for long, and measuring stops as soon as the pieces
 * show that the text cannot fit.
 */
const MEASURE_PIECE = 256;
/** How much a text's width may differ from the sum of its pieces' widths, per join, in ems. */
const PIECE_JOIN_EMS = 2;

// ---------------------------------------------------------------------------------------------
// Budget

export function newFitBudget(): FitBudget {
  return { work: FRESH_WORK, ink: FRESH_INK };
}

export function budgetSpent(budget: FitBudget): boolean {
  return budget.work < 0 || budget.ink < 0 || budget.outOfTime === true;
}

/**
 * What one ordinary fitting charged a fresh budget, so that the same fitting of the same text can
 * be charged to another cheque's budget without being run again: its work less the first use of
 * each font, its ink, and the fonts it measured in.
 */
export interface FitCharge {
  work: number;
  ink: number;
  fonts: readonly string[];
  /** All the work it charged the fresh budget, first uses of fonts included. */
  freshWork: number;
}

/**
 * The charge a fitting left on the fresh budget it ran under; null when it was not ordinary (it
 * ran out, or did so much work that its result could have depended on the clock).
 */
export function chargeOf(fresh: FitBudget): FitCharge | null {
  if (budgetSpent(fresh) || fresh.work < FRESH_WORK - TIMED_AFTER_WORK) return null;
  const fonts = fresh.measuredFonts ? [...fresh.measuredFonts] : [];
  const freshWork = FRESH_WORK - fresh.work;
  return { work: freshWork - NEW_FONT_COST * fonts.length, ink: FRESH_INK - fresh.ink, fonts, freshWork };
}

/**
 * Whether fittings that charged fresh budgets this much work and ink in all would, run one after
 * another under one budget, each give the result it gave alone: the budget never runs out and never
 * reads the clock.
 */
export function ordinaryTogether(freshWork: number, ink: number): boolean {
  return freshWork <= TIMED_AFTER_WORK && ink <= FRESH_INK;
}

/**
 * Charges `budget` what the fitting behind `charge` would have charged it (fonts it already
 * measured in cost nothing again). Refused, charging nothing, when the budget is spent or would
 * come near its limits: there the fitting's result may differ, and it has to run for real.
 */
export function chargeAgain(budget: FitBudget, charge: FitCharge): boolean {
  if (budgetSpent(budget)) return false;
  let work = charge.work;
  for (const font of charge.fonts) if (!budget.measuredFonts?.has(font)) work += NEW_FONT_COST;
  if (budget.work - work < FRESH_WORK - TIMED_AFTER_WORK || budget.ink - charge.ink < 0) return false;
  budget.work -= work;
  budget.ink -= charge.ink;
  if (charge.fonts.length > 0) {
    budget.startedAt ??= (budget.clock ?? pageClock)();
    const fonts = (budget.measuredFonts ??= new Set());
    for (const font of charge.fonts) fonts.add(font);
  }
  return true;
}

/**
 * The common set: characters every print font draws cheaply. Pairs of inclusive code unit ranges.
 */
const COMMON_RANGES: readonly (readonly [number, number])[] = [
  [0x20, 0x7e], [0xa0, 0xa3], [0xa5, 0xa5], [0xa7, 0xab], [0xae, 0xb0], [0xb4, 0xb4], [0xb6, 0xb8],
  [0xba, 0xbb], [0xbf, 0xff], [0x100, 0x107], [0x10a, 0x113], [0x116, 0x11b], [0x11e, 0x123],
  [0x126, 0x127], [0x12a, 0x12b], [0x12e, 0x131], [0x136, 0x137], [0x139, 0x13e], [0x141, 0x148],
  [0x150, 0x155], [0x158, 0x15b], [0x15e, 0x161], [0x164, 0x165], [0x16a, 0x16b], [0x16e, 0x17e],
  [0x218, 0x21b], [0x237, 0x237], [0x606, 0x60f], [0x61b, 0x61b], [0x61d, 0x64a], [0x660, 0x66f],
  [0x671, 0x6d5], [0x6de, 0x6de], [0x6e5, 0x6e6], [0x6e9, 0x6e9], [0x6ee, 0x6ff], [0x2009, 0x2009],
  [0x2010, 0x2010], [0x2013, 0x2014], [0x2018, 0x201a], [0x201c, 0x201e], [0x2022, 0x2022],
  [0x2026, 0x2026], [0x202f, 0x202f], [0x2039, 0x203a], [0x204f, 0x204f], [0x20ac, 0x20ac],
  [0x20c1, 0x20c1], [0x2122, 0x2122],
];

/** One flag per UTF-16 code unit below U+2200 (everything above is outside the common set). */
const COMMON_TABLE: Uint8Array = (() => {
  const table = new Uint8Array(0x2200);
  for (const [from, to] of COMMON_RANGES) table.fill(1, from, to + 1);
  return table;
})();

const UNCOMMON_COST = 99;
const SCRIPT_CHANGE_COST = 16;

/** 1 Latin letter, 2 right to left, 3 digit, 0 unclassified. */
function scriptClass(code: number): number {
  if ((code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a)) return 1;
  if (code >= 0x30 && code <= 0x39) return 3;
  if (code >= 0xc0 && code <= 0x24f) return code === 0xd7 || code === 0xf7 ? 0 : 1;
  if ((code >= 0x660 && code <= 0x66c) || (code >= 0x6f0 && code <= 0x6f9)) return 3;
  if ((code >= 0x590 && code <= 0x8ff) || (code >= 0xfb1d && code <= 0xfdff) || (code >= 0xfe70 && code <= 0xfeff)) return 2;
  return 0;
}

/**
 * What measuring a text costs: rare characters and changes of script make a browser's shaping
 * slow, so they weigh more than their length.
 */
export function textCost(text: string): number {
  let cost = text.length + 1;
  let previous = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code >= COMMON_TABLE.length || COMMON_TABLE[code] === 0) cost += UNCOMMON_COST;
    const cls = scriptClass(code);
    if (cls !== 0) {
      if (previous !== 0 && cls !== previous) cost += SCRIPT_CHANGE_COST;
      previous = cls;
    }
  }
  return cost;
}

/** Charges a crossing's text; false when the budget was or becomes spent. */
export function spendInk(budget: FitBudget, text: string): boolean {
  if (budgetSpent(budget)) return false;
  budget.work -= textCost(text);
  budget.ink -= text.length + LINE_INK;
  return !budgetSpent(budget);
}

/** Thrown inside one fitting when the budget runs out; never leaves `fitText`. */
class BudgetExhausted extends Error {}

const pageClock = () => performance.now();

function charge(budget: FitBudget, work: number, ink = 0): void {
  budget.work -= work;
  budget.ink -= ink;
  checkTime(budget);
  if (budgetSpent(budget)) throw new BudgetExhausted();
}

/** Marks the budget out of time once a heavy cheque has taken too long; reads no clock before. */
function checkTime(budget: FitBudget): void {
  if (budget.startedAt === undefined || !(budget.work < FRESH_WORK - TIMED_AFTER_WORK)) return;
  if ((budget.clock ?? pageClock)() - budget.startedAt > TIME_LIMIT_MS) budget.outOfTime = true;
}

// ---------------------------------------------------------------------------------------------
// Sizes

/** The sizes shrinking tries, largest first; never the natural size itself. */
export function shrinkSizes(naturalPt: number, minPt: number): number[] {
  if (!(minPt < naturalPt)) return [];
  const step = SHRINK_STEP_PT * Math.max(1, Math.ceil((naturalPt - minPt) / SHRINK_STEP_PT / MAX_SHRINK_STEPS - EPSILON));
  const sizes: number[] = [];
  for (let i = 1; ; i += 1) {
    const size = Math.round((naturalPt - i * step) * 1000) / 1000;
    if (!(size > minPt)) break;
    sizes.push(size);
  }
  sizes.push(minPt);
  return sizes;
}

function lineHeightMm(sizePt: number, factor: number): number {
  return sizePt * factor * MM_PER_PT;
}

/** Whole lines of the given height in a zone; 1 when not even two fit. */
export function linesPerZone(zoneHeightMm: number, lineMm: number): number {
  const count = Math.floor(zoneHeightMm / lineMm + EPSILON);
  return count > 1 ? Math.min(count, MAX_STACKED_LINES) : 1;
}

// ---------------------------------------------------------------------------------------------
// Measuring within one fitting

interface Slot {
  zoneIndex: number;
  width: number;
}

/**
 * Measures at one size, caching by text and charging the budget. Given a limit, it may answer
 * early with a width only known to lie above the limit (a long text that surely does not fit).
 */
export type SizedMeasure = (text: string, limitMm?: number) => number;

/** A width measured exactly, only known to exceed what it is (a limit was passed), or summed from pieces. */
interface Measured {
  width: number;
  kind: "exact" | "above" | "pieces";
}

/** Slices of a long text for measuring, cut after a space where one is near, never inside a surrogate pair. */
function measurePieces(text: string): string[] {
  const pieces: string[] = [];
  let start = 0;
  while (text.length - start > MEASURE_PIECE) {
    let end = start + MEASURE_PIECE;
    const space = text.lastIndexOf(" ", end - 1);
    if (space >= end - MEASURE_PIECE / 4) end = space + 1;
    else if (isLowSurrogate(text.charCodeAt(end))) end -= 1;
    pieces.push(text.slice(start, end));
    start = end;
  }
  pieces.push(text.slice(start));
  return pieces;
}

const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;

/**
 * A long text's width, a piece at a time, within the budget's time: it stops once the pieces
 * already measured are wider than the limit by more than their joins could change; with no limit
 * (or none reached) it measures the whole text when the pieces leave the answer in doubt.
 */
function measureLong(measure: (text: string) => number, text: string, font: MeasureFont, limit: number, budget: FitBudget): Measured {
  if (text.length <= MEASURE_PIECE) return { width: measure(text), kind: "exact" };
  const joinMm = PIECE_JOIN_EMS * font.sizePt * MM_PER_PT;
  // Pieces not yet measured add to the width unless letter spacing can make characters narrower than nothing.
  const growing = font.letterSpacingPt >= 0;
  const pieces = measurePieces(text);
  let sum = 0;
  for (let i = 0; i < pieces.length; i += 1) {
    sum += measure(pieces[i] as string);
    if (growing && sum - (i + 1) * joinMm > limit) return { width: sum, kind: "above" };
    checkTime(budget);
    if (budgetSpent(budget)) throw new BudgetExhausted();
  }
  if (limit === Number.POSITIVE_INFINITY) return { width: sum, kind: "pieces" };
  return { width: measure(text), kind: "exact" };
}

class FittingMeasure {
  private readonly cache = new Map<string, Measured>();

  constructor(
    private readonly request: FitRequest,
    private readonly budget: FitBudget,
  ) {}

  at(sizePt: number): SizedMeasure {
    const font: MeasureFont = {
      family: this.request.font.family,
      sizePt,
      weight: this.request.font.weight,
      letterSpacingPt: this.request.font.letterSpacing,
    };
    const measure = (text: string) => this.request.measure(text, font);
    return (text, limit = Number.POSITIVE_INFINITY) => {
      const key = `${sizePt}|${text}`;
      const known = this.cache.get(key);
      if (known !== undefined) {
        charge(this.budget, Math.floor(text.length / 8) + 1);
        const usable = known.kind === "exact" || (known.kind === "above" ? known.width > limit : limit === Number.POSITIVE_INFINITY);
        if (usable) return known.width;
      } else {
        this.budget.startedAt ??= (this.budget.clock ?? pageClock)();
        const fontKey = `${font.family}|${font.weight}|${sizePt}`;
        const fonts = (this.budget.measuredFonts ??= new Set());
        const fontCost = fonts.has(fontKey) ? 0 : NEW_FONT_COST;
        fonts.add(fontKey);
        charge(this.budget, textCost(text) + fontCost);
      }
      const measured = measureLong(measure, text, font, limit, this.budget);
      this.cache.set(key, measured);
      return measured.width;
    };
  }
}

// ---------------------------------------------------------------------------------------------
// Line breaking

interface Word {
  text: string;
  /** Put before the word when it follows another on the same line. */
  sep: string;
}

type Item = Word | "break";

export interface BreakOptions {
  bestEffort: boolean;
  split: boolean;
}

export interface BreakResult {
  /** The line placed in each slot (empty text for a slot left empty), slot by slot. */
  lines: string[];
  placed: boolean;
}

/**
 * Greedy line breaking of paragraphs of words over the slots, at one size and scale.
 * Without best effort it fails as soon as something cannot be placed.
 */
export function breakLines(
  paragraphs: readonly (readonly string[])[],
  slotWidths: readonly number[],
  measure: SizedMeasure,
  scale: number,
  options: BreakOptions,
  budget: FitBudget = newFitBudget(),
): BreakResult {
  const fits = (text: string, width: number) => measure(text, (width + TOLERANCE_MM) / scale) * scale <= width + TOLERANCE_MM;
  const widestAfter: number[] = new Array<number>(slotWidths.length);
  let widest = Number.NEGATIVE_INFINITY;
  for (let i = slotWidths.length - 1; i >= 0; i -= 1) {
    widestAfter[i] = widest;
    widest = Math.max(widest, slotWidths[i] as number);
  }
  const fitsLater = (text: string, slot: number) => {
    const widest = widestAfter[slot] as number;
    return widest > Number.NEGATIVE_INFINITY && fits(text, widest);
  };

  const items: Item[] = [];
  paragraphs.forEach((words, p) => {
    if (p > 0) items.push("break");
    for (const text of words) items.push({ text, sep: " " });
  });
  charge(budget, slotWidths.length + items.length);

  const failed: BreakResult = { lines: [], placed: false };
  if (slotWidths.length === 0) return items.length === 0 ? { lines: [], placed: true } : failed;
  if (!options.bestEffort && !options.split && slotWidths.length === 1 && paragraphs.length === 1) {
    if (!fits((paragraphs[0] as readonly string[]).join(" "), slotWidths[0] as number)) return failed;
  }

  const lines: string[] = [];
  let slot = 0;
  let line = "";
  let i = 0;
  const closeLine = () => {
    lines.push(line);
    slot += 1;
    line = "";
  };
  while (i < items.length) {
    if (slot >= slotWidths.length) break;
    const item = items[i] as Item;
    if (item === "break") {
      closeLine();
      i += 1;
      continue;
    }
    const width = slotWidths[slot] as number;
    const candidate = line === "" ? item.text : line + item.sep + item.text;
    if (fits(candidate, width)) {
      line = candidate;
      i += 1;
      continue;
    }
    const parts = item.text.split(NBSP).filter((part) => part !== "");
    if (options.split && parts.length > 1 && !fits(item.text, width) && !fitsLater(item.text, slot)) {
      charge(budget, items.length);
      const replaced: Word[] = parts.map((text, k) => ({ text, sep: k === 0 ? item.sep : NBSP }));
      items.splice(i, 1, ...replaced);
      continue;
    }
    if (line !== "" || fitsLater(item.text, slot)) {
      closeLine();
      continue;
    }
    if (!options.bestEffort) return failed;
    line = item.text;
    i += 1;
  }

  if (i < items.length) {
    // The slots ran out with words left.
    if (!options.bestEffort) return failed;
    let last = lines.pop() ?? "";
    for (; i < items.length; i += 1) {
      const item = items[i] as Item;
      if (item === "break") continue;
      last = last === "" ? item.text : last + item.sep + item.text;
    }
    lines.push(last);
    return { lines, placed: true };
  }
  if (slot < slotWidths.length) lines.push(line);
  return { lines, placed: true };
}

// ---------------------------------------------------------------------------------------------
// Fitting

interface Prepared {
  paragraphs: string[][];
  hasNbspWord: boolean;
}

const WHITESPACE_ONLY = /^[ \n\r\t\v\f\u00A0]*$/;

function prepareParagraphs(text: string): Prepared {
  const normalised = text.replace(/\r\n?/g, "\n").replace(/[\t\v\f]/g, " ");
  const paragraphs: string[][] = [];
  let hasNbspWord = false;
  for (const paragraph of normalised.split("\n")) {
    const words: string[] = [];
    for (const raw of paragraph.split(" ")) {
      const word = raw.replace(/^\u00A0+|\u00A0+$/g, "");
      if (word === "") continue;
      if (word.includes(NBSP)) hasNbspWord = true;
      words.push(word);
    }
    if (words.length > 0) paragraphs.push(words);
  }
  return { paragraphs, hasNbspWord };
}

function overflowResult(request: FitRequest, factor: number): FitResult {
  return {
    sizePt: request.font.sizePt,
    scaleX: 1,
    zones: request.zones.map(() => ({ lines: [] })),
    tactic: "overflow",
    overflow: true,
    lineHeightMm: lineHeightMm(request.font.sizePt, factor),
  };
}

interface Placement {
  sizePt: number;
  scale: number;
  /** Line texts of the first slots of the usable zones at that size. */
  lines: string[];
  tactic: FitTactic;
}

/** One fitting: state shared by its tactics. */
class Fitting {
  private readonly measure: FittingMeasure;
  private readonly usable: readonly Zone[];
  private readonly natural: number;
  private readonly minimum: number;
  private readonly floor: number;

  constructor(
    private readonly request: FitRequest,
    private readonly budget: FitBudget,
    private readonly factor: number,
    private readonly paragraphs: string[][],
  ) {
    this.measure = new FittingMeasure(request, budget);
    const { fit, font } = request;
    this.usable = fit.wrapZones ? request.zones : request.zones.slice(0, 1);
    this.natural = font.sizePt;
    this.minimum = fit.shrink && fit.minSizePt > 0 ? Math.min(fit.minSizePt, font.sizePt) : font.sizePt;
    this.floor = fit.condenseTo > 0 ? Math.min(1, fit.condenseTo) : 1;
  }

  /** Slot widths (with their zones) over the first `zoneCount` usable zones at a size. */
  slots(sizePt: number, zoneCount: number): Slot[] {
    const slots: Slot[] = [];
    const line = lineHeightMm(sizePt, this.factor);
    this.usable.slice(0, zoneCount).forEach((zone, zoneIndex) => {
      const count = this.request.fit.stack ? linesPerZone(zone.h, line) : 1;
      for (let k = 0; k < count; k += 1) slots.push({ zoneIndex, width: zone.w });
    });
    charge(this.budget, slots.length);
    return slots;
  }

  private grouped(sizePt: number): string[][] {
    const total = this.slots(sizePt, this.usable.length).length;
    if (total <= 1) return [this.paragraphs.flat()];
    if (this.paragraphs.length <= total) return this.paragraphs;
    return [...this.paragraphs.slice(0, total - 1), this.paragraphs.slice(total - 1).flat()];
  }

  private attempt(sizePt: number, scale: number, zoneCount: number, split: boolean, bestEffort = false): string[] | null {
    const widths = this.slots(sizePt, zoneCount).map((slot) => slot.width);
    const result = breakLines(this.grouped(sizePt), widths, this.measure.at(sizePt), scale, { bestEffort, split }, this.budget);
    return result.placed ? result.lines : null;
  }

  private natural1(split: boolean, zoneCount: number, tactic: FitTactic): Placement | null {
    const lines = this.attempt(this.natural, 1, zoneCount, split);
    return lines ? { sizePt: this.natural, scale: 1, lines, tactic } : null;
  }

  private shrink(split: boolean, zoneCount: number): Placement | null {
    for (const size of shrinkSizes(this.natural, this.minimum)) {
      const lines = this.attempt(size, 1, zoneCount, split);
      if (lines) return { sizePt: size, scale: 1, lines, tactic: "shrink" };
    }
    return null;
  }

  private condense(split: boolean, zoneCount: number): Placement | null {
    if (!(this.floor < 1)) return null;
    const size = this.minimum;
    let lines = this.attempt(size, this.floor, zoneCount, split);
    if (!lines) return null;
    let low = this.floor;
    let high = 1;
    for (let step = 0; step < CONDENSE_STEPS; step += 1) {
      const middle = (low + high) / 2;
      const placed = this.attempt(size, middle, zoneCount, split);
      if (placed) {
        low = middle;
        lines = placed;
      } else {
        high = middle;
      }
    }
    // Report the widest scale that really fits every placed line.
    const widths = this.slots(size, zoneCount).map((slot) => slot.width);
    const measure = this.measure.at(size);
    let ratio = 1;
    lines.forEach((text, i) => {
      if (text === "") return;
      const width = measure(text);
      if (width > 0) ratio = Math.min(ratio, (widths[i] as number) / width);
    });
    return { sizePt: size, scale: Math.min(1, Math.max(this.floor, ratio)), lines, tactic: "condense" };
  }

  /** The tactics in the request's order; the first that places every word wins. */
  private tactics(split: boolean): Placement | null {
    const all = this.usable.length;
    const wrap = () => (all > 1 ? this.natural1(split, all, "wrap") : null);
    const natural = this.natural1(split, 1, "natural");
    if (natural) return natural;
    if (this.request.order === "wrapFirst") return wrap() ?? this.shrink(split, all) ?? this.condense(split, all);
    return (
      this.shrink(split, 1) ??
      this.condense(split, 1) ??
      (all > 1 ? (wrap() ?? this.shrink(split, all) ?? this.condense(split, all)) : null)
    );
  }

  run(hasNbspWord: boolean): FitResult {
    const won = this.tactics(false) ?? (hasNbspWord ? this.tactics(true) : null);
    if (won) return this.withFill(won, false);
    const lines = this.attempt(this.minimum, this.floor, this.usable.length, true, true) ?? [];
    return this.withFill({ sizePt: this.minimum, scale: this.floor, lines, tactic: "overflow" }, true);
  }

  /** Spreads the placement over every usable zone's slots, adding fill characters. */
  private withFill(placement: Placement, overflow: boolean): FitResult {
    const { sizePt, scale } = placement;
    const slots = this.slots(sizePt, this.usable.length);
    const zones: { lines: FitLine[] }[] = this.request.zones.map(() => ({ lines: [] }));
    const measure = this.measure.at(sizePt);
    const fillChar = this.request.fillChar;
    const fillWidth = fillChar === "" ? 0 : measure(fillChar);
    slots.forEach((slot, i) => {
      const text = placement.lines[i] ?? "";
      const fill = fillWidth > 0 ? fillFor(text, fillChar, fillWidth, slot.width, scale, measure) : "";
      if (text === "" && fill === "") return;
      charge(this.budget, 0, LINE_INK + text.length + fill.length);
      const widthMm = measure(text + fill);
      (zones[slot.zoneIndex] as { lines: FitLine[] }).lines.push({ text, fill, widthMm });
    });
    return {
      sizePt,
      scaleX: scale,
      zones,
      tactic: placement.tactic,
      overflow,
      lineHeightMm: lineHeightMm(sizePt, this.factor),
    };
  }
}

/** The fill characters that fit after a line in its slot. */
export function fillFor(
  text: string,
  fillChar: string,
  fillWidth: number,
  slotWidth: number,
  scale: number,
  measure: SizedMeasure,
): string {
  if (fillChar === "" || !(fillWidth > 0)) return "";
  const textWidth = text === "" ? 0 : measure(text);
  const most = Math.floor(MAX_FILL_CHARS / fillChar.length);
  let count = Math.floor((slotWidth / scale - textWidth) / fillWidth + EPSILON);
  count = Math.max(0, Math.min(most, count));
  const limit = (slotWidth + TOLERANCE_MM) / scale;
  while (count > 0 && measure(text + fillChar.repeat(count), limit) * scale > slotWidth + TOLERANCE_MM) count -= 1;
  return fillChar.repeat(count);
}

export function fitText(request: FitRequest): FitResult {
  const budget = request.budget ?? newFitBudget();
  const factor =
    typeof request.lineHeight === "number" && Number.isFinite(request.lineHeight) && request.lineHeight > 0
      ? request.lineHeight
      : DEFAULT_LINE_HEIGHT;
  if (budgetSpent(budget) && !WHITESPACE_ONLY.test(request.text)) return overflowResult(request, factor);
  try {
    const { paragraphs, hasNbspWord } = prepareParagraphs(request.text);
    const natural = request.font.sizePt;
    if (paragraphs.length === 0 || request.zones.length === 0) {
      const none = paragraphs.length === 0;
      return {
        sizePt: natural,
        scaleX: 1,
        zones: request.zones.map(() => ({ lines: [] })),
        tactic: none ? "natural" : "overflow",
        overflow: !none,
        lineHeightMm: lineHeightMm(natural, factor),
      };
    }
    return new Fitting(request, budget, factor, paragraphs).run(hasNbspWord);
  } catch (error) {
    if (error instanceof BudgetExhausted) return overflowResult(request, factor);
    throw error;
  }
}
