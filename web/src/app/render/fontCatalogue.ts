/**
 * The print fonts: nine families in regular and bold, bundled with the program so a cheque
 * prints the same on every machine. Every family falls back to Noto Naskh Arabic for characters
 * it lacks (the Latin families have no Arabic letters).
 */
import { defaultFonts } from "../model/fields";

export { defaultFonts };

export type FontScript = "arabic" | "latin";
export type PrintWeight = 400 | 700;

export interface FontEntry {
  family: string;
  script: FontScript;
  files: Readonly<Record<PrintWeight, string>>;
}

const entry = (family: string, script: FontScript, stem: string): FontEntry => ({
  family,
  script,
  files: { 400: `${stem}-Regular.ttf`, 700: `${stem}-Bold.ttf` },
});

/** The first entry stands in for a family that is not in the catalogue. */
export const fontCatalogue: readonly FontEntry[] = [
  entry("Noto Naskh Arabic", "arabic", "NotoNaskhArabic"),
  entry("Noto Sans Arabic", "arabic", "NotoSansArabic"),
  entry("Cairo", "arabic", "Cairo"),
  entry("Amiri", "arabic", "Amiri"),
  entry("IBM Plex Sans Arabic", "arabic", "IBMPlexSansArabic"),
  entry("Noto Sans", "latin", "NotoSans"),
  entry("Roboto", "latin", "Roboto"),
  entry("Roboto Condensed", "latin", "RobotoCondensed"),
  entry("Courier Prime", "latin", "CourierPrime"),
];

export const fallbackFontFamily = "Noto Naskh Arabic";
export const printWeights: readonly PrintWeight[] = [400, 700];

/** 550 and above print bold. */
export function printWeight(weight: number): PrintWeight {
  return weight >= 550 ? 700 : 400;
}

export function findFont(family: string): FontEntry {
  return fontCatalogue.find((font) => font.family === family) ?? (fontCatalogue[0] as FontEntry);
}

/** A CSS font-family list: the family, then the Arabic fallback for characters it lacks. */
export function cssFontFamily(family: string): string {
  const found = findFont(family).family;
  return found === fallbackFontFamily ? `'${found}'` : `'${found}', '${fallbackFontFamily}'`;
}
