// How an amount in words is worded. A style is picked once in the settings and frozen into
// every cheque, so the defaults below are part of what old cheques print.

export type WordsLanguage = "en" | "ar";
export type FractionStyle = "digits" | "words" | "numeric";

export interface WordsStyle {
  useAnd: boolean;
  titleCase: boolean;
  only: boolean;
  fraction: FractionStyle;
  qualifier: boolean;
}

export const FRACTION_STYLES: readonly FractionStyle[] = ["digits", "words", "numeric"];

export const defaultWordsStyles: Readonly<Record<WordsLanguage, Readonly<WordsStyle>>> = {
  en: { useAnd: false, titleCase: false, only: true, fraction: "digits", qualifier: false },
  ar: { useAnd: false, titleCase: false, only: true, fraction: "words", qualifier: false },
};

const STYLE_KEYS = ["useAnd", "titleCase", "only", "fraction", "qualifier"] as const;

function isCompleteStyle(style: Record<string, unknown>): style is Record<string, unknown> & WordsStyle {
  return (
    typeof style.useAnd === "boolean" &&
    typeof style.titleCase === "boolean" &&
    typeof style.only === "boolean" &&
    typeof style.qualifier === "boolean" &&
    FRACTION_STYLES.includes(style.fraction as FractionStyle)
  );
}

/**
 * The language's default style with every given key that is not undefined laid over it.
 * Only the five known keys are read, and only as own properties, so a stored style carrying
 * "__proto__" or junk keys cannot change what is printed. Null marks "no style of its own".
 */
export function effectiveWordsStyle(lang: WordsLanguage, given: unknown): WordsStyle {
  const effective: Record<string, unknown> = { ...defaultWordsStyles[lang] };
  if (given !== undefined && given !== null) {
    if (typeof given !== "object" || Array.isArray(given)) throw invalidStyle(given);
    for (const key of STYLE_KEYS) {
      if (!Object.hasOwn(given, key)) continue;
      const value = (given as Record<string, unknown>)[key];
      if (value !== undefined) effective[key] = value;
    }
  }
  if (!isCompleteStyle(effective)) throw invalidStyle(given);
  return {
    useAnd: effective.useAnd,
    titleCase: effective.titleCase,
    only: effective.only,
    fraction: effective.fraction,
    qualifier: effective.qualifier,
  };
}

function invalidStyle(given: unknown): RangeError {
  let shown: string;
  try {
    shown = JSON.stringify(given) ?? String(given);
  } catch {
    shown = String(given);
  }
  return new RangeError("Invalid words style: " + shown);
}
