// The words of the six cheque currencies. Every letter here is printed on cheques: keep the
// hamzas and tanween exactly as they are, and "مائة" with alif.

import type { CurrencyCode } from "../template";

export type WordsCurrencyCode = CurrencyCode;

export interface EnglishUnit {
  singular: string;
  plural: string;
}

export interface EnglishCurrencyWords {
  main: EnglishUnit;
  minor: EnglishUnit;
  qualifier: { text: string; place: "before" | "after" } | null;
}

/** The four forms every Arabic counted noun (and its qualifier) takes. */
export interface ArabicForms {
  sg: string;
  dual: string;
  pl: string;
  acc: string;
}

export type ArabicForm = keyof ArabicForms;
export type Gender = "m" | "f";

export interface ArabicUnit extends ArabicForms {
  gender: Gender;
}

export interface ArabicCurrencyWords {
  main: ArabicUnit;
  minor: ArabicUnit;
  qualifier: ArabicForms | null;
}

export interface CurrencyWords {
  en: EnglishCurrencyWords;
  ar: ArabicCurrencyWords;
}

function en(main: [string, string], minor: [string, string], qualifier: EnglishCurrencyWords["qualifier"]): EnglishCurrencyWords {
  return {
    main: { singular: main[0], plural: main[1] },
    minor: { singular: minor[0], plural: minor[1] },
    qualifier,
  };
}

function forms(sg: string, dual: string, pl: string, acc: string): ArabicForms {
  return { sg, dual, pl, acc };
}

function unit(gender: Gender, sg: string, dual: string, pl: string, acc: string): ArabicUnit {
  return { sg, dual, pl, acc, gender };
}

export const currencyWords: Readonly<Record<WordsCurrencyCode, CurrencyWords>> = {
  EGP: {
    en: en(["pound", "pounds"], ["piastre", "piastres"], { text: "Egyptian", place: "before" }),
    ar: {
      main: unit("m", "جنيه", "جنيهان", "جنيهات", "جنيهاً"),
      minor: unit("m", "قرش", "قرشان", "قروش", "قرشاً"),
      qualifier: forms("مصري", "مصريان", "مصرية", "مصرياً"),
    },
  },
  USD: {
    en: en(["dollar", "dollars"], ["cent", "cents"], { text: "US", place: "before" }),
    ar: {
      main: unit("m", "دولار", "دولاران", "دولارات", "دولاراً"),
      minor: unit("m", "سنت", "سنتان", "سنتات", "سنتاً"),
      qualifier: forms("أمريكي", "أمريكيان", "أمريكية", "أمريكياً"),
    },
  },
  EUR: {
    en: en(["euro", "euros"], ["cent", "cents"], null),
    ar: {
      main: unit("m", "يورو", "يوروان", "يورو", "يورو"),
      minor: unit("m", "سنت", "سنتان", "سنتات", "سنتاً"),
      qualifier: null,
    },
  },
  SAR: {
    en: en(["riyal", "riyals"], ["halala", "halalas"], { text: "Saudi", place: "before" }),
    ar: {
      main: unit("m", "ريال", "ريالان", "ريالات", "ريالاً"),
      minor: unit("f", "هللة", "هللتان", "هللات", "هللة"),
      qualifier: forms("سعودي", "سعوديان", "سعودية", "سعودياً"),
    },
  },
  AED: {
    en: en(["dirham", "dirhams"], ["fils", "fils"], { text: "UAE", place: "before" }),
    ar: {
      main: unit("m", "درهم", "درهمان", "دراهم", "درهماً"),
      minor: unit("m", "فلس", "فلسان", "فلوس", "فلساً"),
      qualifier: forms("إماراتي", "إماراتيان", "إماراتية", "إماراتياً"),
    },
  },
  GBP: {
    en: en(["pound", "pounds"], ["penny", "pence"], { text: "sterling", place: "after" }),
    ar: {
      // The pound's qualifier is part of the unit itself, so the qualifier style never adds one.
      main: unit("m", "جنيه إسترليني", "جنيهان إسترلينيان", "جنيهات إسترلينية", "جنيهاً إسترلينياً"),
      minor: unit("m", "بنس", "بنسان", "بنسات", "بنساً"),
      qualifier: null,
    },
  },
};

export function isWordsCurrency(code: unknown): code is WordsCurrencyCode {
  return typeof code === "string" && Object.hasOwn(currencyWords, code);
}
