// What a bank tile shows when it has no picture: initials from the bank's name, sized to the
// tile, in black or white on the bank's colour.
import { colourChannels, normalizeHexColour, textOnColour } from "./colour";

export type AvatarSize = "sm" | "md" | "lg" | "xl";
export type AvatarShape = "square" | "circle";

export const avatarPx: Readonly<Record<AvatarSize, number>> = { sm: 24, md: 36, lg: 48, xl: 72 };
export const avatarRadiusPx: Readonly<Record<AvatarSize, number>> = { sm: 5, md: 7, lg: 9, xl: 12 };

const STOP_WORDS = new Set(["of", "the", "and", "&", "bank", "de", "du"]);
const NOT_LETTER_OR_DIGIT = /[^\p{L}\p{Nd}]/gu;

const isStopWord = (word: string) => STOP_WORDS.has(word.toLowerCase());
/** The first `count` characters, by code point, so letters outside the BMP stay whole. */
const firstChars = (text: string, count: number) => [...text].slice(0, count).join("");

export function initialsOfBankName(name: string): string {
  const words = name
    .trim()
    .split(/\s+/u)
    .filter((word) => word !== "" && !isStopWord(word))
    .map((word) => word.replace(NOT_LETTER_OR_DIGIT, ""))
    .filter((word) => word !== "" && !isStopWord(word));
  if (words.length >= 2) return words.slice(0, 3).map((word) => firstChars(word, 1).toUpperCase()).join("");
  const [word] = words;
  if (word !== undefined) return [...word].length <= 3 && word === word.toUpperCase() ? word : firstChars(word, 2).toUpperCase();
  return firstChars(name.replace(NOT_LETTER_OR_DIGIT, ""), 2).toUpperCase();
}

export interface InitialsType {
  fontPx: number;
  /** In em; the same indent keeps the letters centred. */
  letterSpacingEm: number;
}

export function initialsType(sizePx: number, initials: string): InitialsType {
  const count = [...initials].length;
  const factor = count <= 1 ? 0.5 : count === 2 ? 0.4 : count === 3 ? 0.3 : count === 4 ? 0.235 : 0.19;
  return {
    fontPx: Math.round(sizePx * factor * 100) / 100,
    letterSpacingEm: count <= 2 ? 0.03 : count === 3 ? 0 : -0.02,
  };
}

/** The fill and text of an initials tile: null when the colour is not one ("#" optional, 3 or 6 digits). */
export function avatarColours(colour: string | null | undefined): { fill: string; text: "black" | "white" } | null {
  const fill = normalizeHexColour(colour ?? "");
  const channels = colourChannels(colour ?? "");
  if (!fill || !channels) return null;
  return { fill, text: textOnColour(channels) };
}

/** The tile's accessible name and tooltip; a bank known by one name only says it once. */
export function avatarName(nameEn: string, nameAr: string | null | undefined): string {
  return nameAr && nameAr !== nameEn ? `${nameEn} · ${nameAr}` : nameEn;
}
