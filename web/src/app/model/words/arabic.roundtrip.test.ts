import { describe, expect, it } from "vitest";
import {
  ARABIC_AND,
  ARABIC_COMPOUND_ONE,
  ARABIC_ELEVEN,
  ARABIC_HUNDREDS,
  ARABIC_SCALES,
  ARABIC_TEEN_TEN,
  ARABIC_TENS,
  ARABIC_TWELVE,
  ARABIC_TWO_HUNDRED_CONSTRUCT,
  ARABIC_UNITS,
  ARABIC_ZERO,
} from "./arabic";
import { currencyWords, type ArabicForms, type ArabicUnit, type Gender, type WordsCurrencyCode } from "./currencies";
import { amountToWords, type WordsStyle } from "./index";

// A reader that turns Arabic amount words back into minor units, built from the word tables only:
// it knows what each word is worth and which grammatical form each count demands, but none of
// the writer's composition rules. Any text it cannot read, or reads with a wrong form, gender or
// dual, is a fault in the writer.

const NBSP = "\u00A0";
type Phrase = { value: number; gender: Gender | null };

const phrases = new Map<string, Phrase>();
for (const g of ["m", "f"] as const) {
  ARABIC_UNITS[g].forEach((word, n) => n > 0 && phrases.set(word, { value: n, gender: g }));
  phrases.set(ARABIC_ELEVEN[g], { value: 11, gender: g });
  phrases.set(ARABIC_TWELVE[g], { value: 12, gender: g });
  for (let n = 3; n <= 9; n += 1) phrases.set(ARABIC_UNITS[g][n] + ARABIC_TEEN_TEN[g], { value: 10 + n, gender: g });
}
phrases.set(ARABIC_COMPOUND_ONE.f, { value: 1, gender: "f" });
ARABIC_TENS.forEach((word, n) => n >= 2 && phrases.set(word, { value: n * 10, gender: null }));
ARABIC_HUNDREDS.forEach((word, n) => n >= 1 && phrases.set(word, { value: n * 100, gender: null }));
phrases.set(ARABIC_TWO_HUNDRED_CONSTRUCT, { value: 200, gender: null });

function expectedForm(n: number): keyof ArabicForms {
  const r = n % 100;
  return r >= 3 && r <= 10 ? "pl" : r >= 11 ? "acc" : "sg";
}

class Unreadable extends Error {}
function need(condition: boolean, why: string): asserts condition {
  if (!condition) throw new Unreadable(why);
}

/** A group below 1000 made of " و"-joined phrases, each of the given gender where it has one. */
function readGroup(segments: string[], gender: Gender): number {
  let value = 0;
  for (const segment of segments) {
    const phrase = phrases.get(segment);
    need(phrase !== undefined, `unknown words ${segment}`);
    need(phrase.gender === null || phrase.gender === gender, `${segment} is not ${gender}`);
    value += phrase.value;
  }
  need(value > 0 && value < 1000, "group out of range");
  // Two hundred alone is the construct form; with more after it, the plain form.
  need((value === 200) === segments.includes(ARABIC_TWO_HUNDRED_CONSTRUCT), "wrong two hundred");
  return value;
}

/** A whole number 1..999,999,999,999 whose last group below 1000 is in the given gender. */
function readNumber(text: string, gender: Gender): number {
  const segments = text.split(ARABIC_AND);
  let total = 0;
  let pending: string[] = [];
  segments.forEach((segment, i) => {
    const words = segment.split(" ");
    const last = i === segments.length - 1;
    for (const scale of ARABIC_SCALES) {
      const scaleWord = words[words.length - 1] as string;
      const form = (["sg", "dual", "pl", "acc", "dualConstruct"] as const).find((f) => scale[f] === scaleWord);
      if (form === undefined) continue;
      let count: number;
      if (words.length === 1 && pending.length === 0) {
        need(form === "sg" || form === "dual" || form === "dualConstruct", "bare scale in a counted form");
        count = form === "sg" ? 1 : 2;
        if (count === 2) need((form === "dualConstruct") === last, "dual construct only when last");
      } else {
        count = readGroup([...pending, words.slice(0, -1).join(" ")], "m");
        need(count >= 3, "one or two thousand are written with the scale word alone");
        const wanted = expectedForm(count);
        need(form === (wanted === "acc" && last ? "sg" : wanted), `wrong form of ${scaleWord} after ${count}`);
      }
      need(total % (scale.value * 1000) === 0 || total === 0, "scales out of order");
      total += count * scale.value;
      pending = [];
      return;
    }
    pending.push(segment);
  });
  if (pending.length > 0) total += readGroup(pending, gender);
  need(total > 0, "empty number");
  return total;
}

function unitForm(unit: ArabicUnit, qualifier: ArabicForms | null, form: keyof ArabicForms): string {
  return qualifier ? unit[form] + " " + qualifier[form] : unit[form];
}

/** A unit counted n times, as a count of that unit must read. */
function readCount(text: string, unit: ArabicUnit, qualifier: ArabicForms | null): number {
  if (text === unitForm(unit, qualifier, "dual")) return 2;
  if (text === ARABIC_ZERO + NBSP + unitForm(unit, qualifier, "sg")) return 0;
  if (text === unitForm(unit, qualifier, "sg") + NBSP + ARABIC_UNITS[unit.gender][1]) return 1;
  const cut = text.lastIndexOf(NBSP);
  need(cut > 0, "no unit");
  const n = readNumber(text.slice(0, cut), unit.gender);
  need(n >= 3, "one and two have their own forms");
  need(text.slice(cut + 1) === unitForm(unit, qualifier, expectedForm(n)), "wrong unit form");
  return n;
}

function readFraction(text: string, unit: ArabicUnit, style: WordsStyle): number {
  if (style.fraction === "words") return readCount(text, unit, null);
  if (style.fraction === "numeric") {
    const match = /^(\d\d)\/100$/.exec(text);
    need(match !== null, "not a numeric fraction");
    return Number(match[1]);
  }
  const match = /^([1-9]\d?)\u00A0(.+)$/.exec(text);
  need(match !== null, "not a digits fraction");
  need(match[2] === unit[expectedForm(Number(match[1]))], "wrong minor unit form");
  return Number(match[1]);
}

function attempt<T>(read: () => T): T | null {
  try {
    return read();
  } catch (error) {
    if (error instanceof Unreadable) return null;
    throw error;
  }
}

/** Minor units of an Arabic amount in words, or null when the text is not well formed. */
function readArabicAmount(text: string, currency: WordsCurrencyCode, style: WordsStyle): number | null {
  const words = currencyWords[currency].ar;
  let body = text;
  if (style.only) {
    if (!body.startsWith("فقط ") || !body.endsWith(" لا غير")) return null;
    body = body.slice("فقط ".length, -" لا غير".length);
  }
  const qualifier = style.qualifier ? words.qualifier : null;
  const join = style.fraction === "words" ? ARABIC_AND : ARABIC_AND + " ";
  const readings: number[] = [];
  const whole = attempt(() => readCount(body, words.main, qualifier));
  if (whole !== null) readings.push(whole * 100);
  if (style.fraction !== "numeric") {
    const fraction = attempt(() => readFraction(body, words.minor, style));
    if (fraction !== null && fraction > 0) readings.push(fraction);
  }
  for (let at = body.indexOf(join); at >= 0; at = body.indexOf(join, at + 1)) {
    const main = attempt(() => readCount(body.slice(0, at), words.main, qualifier));
    const fraction = main === null ? null : attempt(() => readFraction(body.slice(at + join.length), words.minor, style));
    if (main !== null && fraction !== null && fraction > 0) readings.push(main * 100 + fraction);
  }
  // A well-formed text has exactly one reading.
  return readings.length === 1 ? (readings[0] as number) : null;
}

// Mulberry32: a small seeded generator, so every run checks the same amounts.
function generator(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Groups where the grammar changes: one, two, three to ten, eleven and up, the hundreds.
const SPECIAL_GROUPS = [1, 2, 3, 10, 11, 12, 19, 20, 21, 99, 100, 101, 102, 110, 200, 201, 211, 300, 999];

function randomAmount(random: () => number): { whole: number; fraction: number } {
  const pick = (list: readonly number[]) => list[Math.floor(random() * list.length)] as number;
  const group = () => {
    const r = random();
    return r < 0.25 ? 0 : r < 0.6 ? pick(SPECIAL_GROUPS) : Math.floor(random() * 1000);
  };
  const groups = 1 + Math.floor(random() * 4);
  let whole = 0;
  for (let i = 0; i < groups; i += 1) whole = whole * 1000 + group();
  const fraction = random() < 0.3 ? 0 : random() < 0.3 ? pick(SPECIAL_GROUPS) % 100 : Math.floor(random() * 100);
  return { whole, fraction };
}

describe("Arabic amounts in words read back to the same amount", () => {
  const currencies = Object.keys(currencyWords) as WordsCurrencyCode[];
  const fractions = ["words", "digits", "numeric"] as const;

  it.each(currencies)("%s", (currency) => {
    const random = generator(0x5eed + currency.charCodeAt(0) * 31 + currency.charCodeAt(1));
    for (let i = 0; i < 600; i += 1) {
      const { whole, fraction } = randomAmount(random);
      const style: WordsStyle = {
        useAnd: false,
        titleCase: false,
        only: random() < 0.5,
        qualifier: random() < 0.5,
        fraction: fractions[i % 3] as WordsStyle["fraction"],
      };
      const amount = `${whole}.${String(fraction).padStart(2, "0")}`;
      const text = amountToWords(amount, { lang: "ar", currency, style });
      expect(readArabicAmount(text, currency, style), `${amount} ${JSON.stringify(style)}: ${text}`).toBe(whole * 100 + fraction);
    }
  });

  it("the reader refuses texts with a wrong form, gender or dual", () => {
    const style: WordsStyle = { useAnd: false, titleCase: false, only: false, qualifier: false, fraction: "words" };
    for (const wrong of [
      "ثلاثة" + NBSP + "جنيه", // a plural count with a singular noun
      "ثلاث" + NBSP + "جنيهات", // a masculine noun counted in the feminine
      "ألفان" + NBSP + "جنيه", // the plain dual where the construct belongs
      "مائتان" + NBSP + "جنيه", // two hundred alone needs its construct form
      "أحد عشر ألفاً" + NBSP + "جنيه", // tanween on the last scale word
    ]) {
      expect(readArabicAmount(wrong, "EGP", style), wrong).toBeNull();
    }
    expect(readArabicAmount("أحد عشر ألف" + NBSP + "جنيه", "EGP", style)).toBe(1_100_000);
  });
});
