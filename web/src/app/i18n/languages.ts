export const supportedLanguages = ["en", "ar"] as const;
export type Language = (typeof supportedLanguages)[number];

export const DEFAULT_LANGUAGE: Language = "en";

/** The language the page can show for `language`: one it has tables for, else English. */
export function effectiveLanguage(language: string | null | undefined): Language {
  return supportedLanguages.includes(language as Language) ? (language as Language) : DEFAULT_LANGUAGE;
}

export function textDirection(language: string | null | undefined): "rtl" | "ltr" {
  return effectiveLanguage(language) === "ar" ? "rtl" : "ltr";
}

/**
 * Sets the document's `lang` and `dir`. The style sheet keys the Arabic typography on `lang`, and
 * logical properties mirror every layout on `dir`.
 */
export function applyDocumentLanguage(language: string | null | undefined, root?: HTMLElement): void {
  const element = root ?? (typeof document === "undefined" ? undefined : document.documentElement);
  if (!element) return;
  const lang = effectiveLanguage(language);
  element.setAttribute("lang", lang);
  element.setAttribute("dir", textDirection(lang));
}
