import type { ArabicCurrencyWords, ArabicForm, ArabicForms, ArabicUnit, Gender } from "./currencies";
import { NBSP } from "./english";
import type { WordsStyle } from "./style";

// Index n holds the word for n (index 0 unused).
export const ARABIC_UNITS: Readonly<Record<Gender, readonly string[]>> = {
  m: ["", "واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة", "عشرة"],
  f: ["", "واحدة", "اثنتان", "ثلاث", "أربع", "خمس", "ست", "سبع", "ثماني", "تسع", "عشر"],
};
export const ARABIC_TENS: readonly string[] = ["", "", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"];
export const ARABIC_HUNDREDS: readonly string[] = [
  "", "مائة", "مائتان", "ثلاثمائة", "أربعمائة", "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة",
];
/** The construct form of two hundred, used whenever the number is exactly 200. */
export const ARABIC_TWO_HUNDRED_CONSTRUCT = "مائتا";
export const ARABIC_ELEVEN: Readonly<Record<Gender, string>> = { m: "أحد عشر", f: "إحدى عشرة" };
export const ARABIC_TWELVE: Readonly<Record<Gender, string>> = { m: "اثنا عشر", f: "اثنتا عشرة" };
export const ARABIC_TEEN_TEN: Readonly<Record<Gender, string>> = { m: " عشر", f: " عشرة" };
/** The unit one before a tens word: واحد وعشرون, إحدى وعشرون. */
export const ARABIC_COMPOUND_ONE: Readonly<Record<Gender, string>> = { m: "واحد", f: "إحدى" };
export const ARABIC_ZERO = "صفر";
export const ARABIC_AND = " و";

export interface ArabicScale extends ArabicForms {
  value: number;
  dualConstruct: string;
}

export const ARABIC_SCALES: readonly ArabicScale[] = [
  { value: 1_000_000_000, sg: "مليار", dual: "ملياران", pl: "مليارات", acc: "ملياراً", dualConstruct: "مليارا" },
  { value: 1_000_000, sg: "مليون", dual: "مليونان", pl: "ملايين", acc: "مليوناً", dualConstruct: "مليونا" },
  { value: 1_000, sg: "ألف", dual: "ألفان", pl: "آلاف", acc: "ألفاً", dualConstruct: "ألفا" },
];

function below100(n: number, g: Gender): string {
  if (n <= 10) return ARABIC_UNITS[g][n]!;
  if (n === 11) return ARABIC_ELEVEN[g];
  if (n === 12) return ARABIC_TWELVE[g];
  if (n < 20) return ARABIC_UNITS[g][n - 10]! + ARABIC_TEEN_TEN[g];
  const units = n % 10;
  const tens = ARABIC_TENS[Math.floor(n / 10)]!;
  if (units === 0) return tens;
  const unitWord = units === 1 ? ARABIC_COMPOUND_ONE[g] : ARABIC_UNITS[g][units]!;
  return unitWord + ARABIC_AND + tens;
}

function below1000(n: number, g: Gender): string {
  const hundreds = Math.floor(n / 100);
  const rest = n % 100;
  if (rest === 0) return n === 200 ? ARABIC_TWO_HUNDRED_CONSTRUCT : ARABIC_HUNDREDS[hundreds]!;
  const tail = below100(rest, g);
  return hundreds === 0 ? tail : ARABIC_HUNDREDS[hundreds]! + ARABIC_AND + tail;
}

/** The grammatical form a counted noun takes after the number n (decided by n mod 100). */
export function arabicCountForm(n: number): ArabicForm {
  const r = n % 100;
  if (r >= 3 && r <= 10) return "pl";
  if (r >= 11) return "acc";
  return "sg";
}

function scaleGroup(count: number, scale: ArabicScale, last: boolean): string {
  if (count === 1) return scale.sg;
  if (count === 2) return last ? scale.dualConstruct : scale.dual;
  const form = arabicCountForm(count);
  // Before the currency an accusative scale word drops its tanween (أحد عشر ألف جنيه).
  const scaleWord = form === "acc" && last ? scale.sg : scale[form];
  return below1000(count, "m") + " " + scaleWord;
}

/** Arabic words for a whole number 1..999,999,999,999; the last group below 1000 takes gender g. */
export function arabicNumber(n: number, g: Gender): string {
  const groups: { count: number; scale: ArabicScale }[] = [];
  let rest = n;
  for (const scale of ARABIC_SCALES) {
    const count = Math.floor(rest / scale.value);
    rest %= scale.value;
    if (count > 0) groups.push({ count, scale });
  }
  const parts = groups.map((group, i) => scaleGroup(group.count, group.scale, i === groups.length - 1 && rest === 0));
  if (rest > 0) parts.push(below1000(rest, g));
  return parts.join(ARABIC_AND);
}

function unitIn(unit: ArabicUnit, qualifier: ArabicForms | null, form: ArabicForm): string {
  return qualifier === null ? unit[form] : unit[form] + " " + qualifier[form];
}

/** The unit counted n times: صفر جنيه, جنيه واحد, جنيهان, ثلاثة جنيهات, أحد عشر جنيهاً … */
export function countArabicUnit(n: number, unit: ArabicUnit, qualifier: ArabicForms | null): string {
  if (n === 0) return ARABIC_ZERO + NBSP + unitIn(unit, qualifier, "sg");
  if (n === 1) return unitIn(unit, qualifier, "sg") + NBSP + ARABIC_UNITS[unit.gender][1]!;
  if (n === 2) return unitIn(unit, qualifier, "dual");
  return arabicNumber(n, unit.gender) + NBSP + unitIn(unit, qualifier, arabicCountForm(n));
}

/** The Arabic text of an amount already split into its whole part and its minor units (0..99). */
export function arabicAmount(whole: number, fraction: number, words: ArabicCurrencyWords, style: WordsStyle): string {
  const main = () => countArabicUnit(whole, words.main, style.qualifier ? words.qualifier : null);
  let text: string;
  if (fraction === 0) {
    text = main();
  } else {
    let fractionText: string;
    let join: string;
    switch (style.fraction) {
      case "words":
        fractionText = countArabicUnit(fraction, words.minor, null);
        join = ARABIC_AND;
        break;
      case "digits":
        fractionText = String(fraction) + NBSP + words.minor[arabicCountForm(fraction)];
        join = ARABIC_AND + " ";
        break;
      case "numeric":
        fractionText = String(fraction).padStart(2, "0") + "/100";
        join = ARABIC_AND + " ";
        break;
    }
    text = whole === 0 && style.fraction !== "numeric" ? fractionText : main() + join + fractionText;
  }
  return style.only ? "فقط " + text + " لا غير" : text;
}
