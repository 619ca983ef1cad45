/**
 * The class for figures in the interface: Arabic text has no monospaced face of its own, so an
 * Arabic interface keeps its font and only lines the digits up.
 */
export function numericFontClass(language: string): "tabular-nums" | "font-mono" {
  return language.startsWith("ar") ? "tabular-nums" : "font-mono";
}
