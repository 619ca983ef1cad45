/**
 * The date pattern language: runs of "D", "M" or "Y" are tokens, every other character (lower-case
 * letters included) is literal text. Patterns are stored in templates, so the token list and the
 * problems are part of the file format.
 */

export const dateTokens = ["D", "DD", "M", "MM", "MMM", "MMMM", "YY", "YYYY"] as const;
export type DateToken = (typeof dateTokens)[number];

/** A pattern text, such as "DD/MM/YYYY". */
export type DatePattern = string;

export const DEFAULT_DATE_PATTERN = "DD/MM/YYYY";

export const datePatterns: readonly string[] = [
  "DD/MM/YYYY",
  "YYYY/MM/DD",
  "DD-MM-YYYY",
  "YYYY-MM-DD",
  "DD-MMM-YYYY",
  "D MMMM YYYY",
  "MMMM D, YYYY",
];

/** The presets followed by the older list's extra patterns: what the designer offers. */
export const legacyDatePatterns: readonly string[] = [...datePatterns, "D-M-YYYY", "YYYY-M-D", "DD.MM.YY", "D MMM YYYY"];

/** Separators offered by the pattern builder. */
export const dateSeparators: readonly string[] = ["/", "-", ".", " ", ","];

export type DatePatternPiece = { kind: "part"; token: DateToken } | { kind: "text"; text: string };

export type DatePatternProblem = { kind: "unknown"; run: string } | { kind: "missing" };

export interface ParsedDatePattern {
  pieces: DatePatternPiece[];
  problem: DatePatternProblem | null;
}

const TOKENS: ReadonlySet<string> = new Set(dateTokens);

function isTokenLetter(ch: string): ch is "D" | "M" | "Y" {
  return ch === "D" || ch === "M" || ch === "Y";
}

/** Splits a pattern into tokens and literal text; a value that is not text reads as "". */
export function parseDatePattern(value: unknown): ParsedDatePattern {
  const chars = Array.from(typeof value === "string" ? value : "");
  const pieces: DatePatternPiece[] = [];
  let unknown: string | null = null;
  let i = 0;
  while (i < chars.length) {
    const ch = chars[i] as string;
    if (isTokenLetter(ch)) {
      let end = i + 1;
      while (chars[end] === ch) end += 1;
      const run = ch.repeat(end - i);
      if (TOKENS.has(run)) pieces.push({ kind: "part", token: run as DateToken });
      else unknown ??= run;
      i = end;
      continue;
    }
    const last = pieces[pieces.length - 1];
    if (last?.kind === "text") last.text += ch;
    else pieces.push({ kind: "text", text: ch });
    i += 1;
  }
  if (unknown !== null) return { pieces, problem: { kind: "unknown", run: unknown } };
  const has = (letter: string) => pieces.some((p) => p.kind === "part" && p.token.startsWith(letter));
  const complete = has("D") && has("M") && has("Y");
  return { pieces, problem: complete ? null : { kind: "missing" } };
}

export function datePatternProblem(value: unknown): DatePatternProblem | null {
  return parseDatePattern(value).problem;
}

export function isDatePattern(value: unknown): boolean {
  return typeof value === "string" && parseDatePattern(value).problem === null;
}

export interface DateLetterCounts {
  day: number;
  month: number;
  year: number;
  total: number;
}

/** How many "D", "M" and "Y" characters a (boxes) format has. */
export function countDateLetters(format: string): DateLetterCounts {
  let day = 0;
  let month = 0;
  let year = 0;
  for (const ch of format) {
    if (ch === "D") day += 1;
    else if (ch === "M") month += 1;
    else if (ch === "Y") year += 1;
  }
  return { day, month, year, total: day + month + year };
}
