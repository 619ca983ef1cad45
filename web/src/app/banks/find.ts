// The directory as the screens use it: every bank in name order with "other" last, lookups by
// name or alias, and a ranked search.
import { colourChannels, textOnColour } from "../ui/colour";
import { bankColour } from "./colour";
import { listedBanks, OTHER_BANK_ID, otherBankEntry, type Bank, type DirectoryEntry } from "./directory";
import { normaliseBankText, withoutArticle } from "./normalise";

function toBank(entry: DirectoryEntry, colour: string): Bank {
  const channels = colourChannels(colour) ?? [0, 0, 0];
  return { ...entry, initials: entry.short, color: colour, brandColor: colour, textOnBrand: textOnColour(channels) };
}

const byEnglishName = new Intl.Collator("en", { sensitivity: "base" });

export const banks: readonly Bank[] = [
  ...listedBanks.map(([entry, colour]) => toBank(entry, colour)).sort((a, b) => byEnglishName.compare(a.nameEn, b.nameEn)),
  toBank(otherBankEntry, bankColour(otherBankEntry.nameEn)),
];

export { OTHER_BANK_ID };

// Each bank's texts, normalised once.
interface Indexed {
  bank: Bank;
  id: string;
  short: string;
  names: string[];
  aliases: string[];
  haystack: string;
  /** Words of the id, short name and names, without the article. */
  nameWords: string[];
  /** Words of the names and aliases, without the article. */
  aliasWords: string[];
}

const wordsOf = (texts: readonly string[]) => texts.flatMap((text) => text.split(" ").filter(Boolean).map(withoutArticle));

const indexed: readonly Indexed[] = banks.map((bank) => {
  const id = normaliseBankText(bank.id);
  const short = normaliseBankText(bank.short);
  const names = [bank.nameEn, bank.nameAr].map(normaliseBankText);
  const aliases = bank.aliases.map(normaliseBankText);
  return {
    bank,
    id,
    short,
    names,
    aliases,
    haystack: [id, short, ...names, ...aliases].join(" "),
    nameWords: wordsOf([id, short, ...names]),
    aliasWords: wordsOf([...names, ...aliases]),
  };
});

// Lists look up the same few bank texts for hundreds of rows, at each keystroke of their search;
// the directory never changes, so an answer stays true. Bounded, as a text may be anything typed.
const FOUND_LIMIT = 1000;
const found = new Map<string, Bank | undefined>();

/** The bank a text names by id, name or alias; undefined for an empty or unknown text. */
export function findBank(text: string): Bank | undefined {
  if (found.has(text)) return found.get(text);
  if (found.size >= FOUND_LIMIT) found.clear();
  const bank = lookUpBank(text);
  found.set(text, bank);
  return bank;
}

function lookUpBank(text: string): Bank | undefined {
  const wanted = normaliseBankText(text);
  if (wanted === "") return undefined;
  const byName = indexed.find((entry) => entry.id === wanted || entry.names.includes(wanted));
  return (byName ?? indexed.find((entry) => entry.aliases.includes(wanted)))?.bank;
}

function rankOf(entry: Indexed, query: string, words: readonly string[]): number {
  if (entry.id === query || entry.short === query || entry.names.includes(query) || entry.aliases.includes(query)) return 0;
  const beginsSome = (pool: readonly string[]) => words.every((word) => pool.some((candidate) => candidate.startsWith(word)));
  if (beginsSome(entry.nameWords)) return 1;
  if (beginsSome(entry.aliasWords)) return 2;
  return 3;
}

/** Banks whose texts hold every word of the query, best matches first; all banks for an empty one. */
export function searchBanks(query: string): Bank[] {
  const wanted = normaliseBankText(query);
  if (wanted === "") return [...banks];
  const words = wanted.split(" ").map(withoutArticle);
  return indexed
    .filter((entry) => words.every((word) => entry.haystack.includes(word)))
    .map((entry, order) => ({ entry, order, rank: rankOf(entry, wanted, words) }))
    .sort((a, b) => a.rank - b.rank || a.order - b.order)
    .map(({ entry }) => entry.bank);
}

/** A listed bank's name in the interface language. */
export function bankNameIn(bank: Pick<DirectoryEntry, "nameEn" | "nameAr">, language: string): string {
  return language === "ar" ? bank.nameAr : bank.nameEn;
}
