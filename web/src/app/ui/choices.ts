// Which entries a combo box or a searchable select shows for what has been typed.
import type { ReactNode } from "react";

export interface ComboboxOption {
  value: string;
  label: string;
  hint?: ReactNode;
  leading?: ReactNode;
}

export type ComboboxEntry = { kind: "option"; option: ComboboxOption } | { kind: "create"; text: string };

const folded = (text: string) => text.trim().toLocaleLowerCase();

/**
 * The combo box's list: with `filter` and a non-empty text, the options whose label contains it
 * (ignoring case), else all; then, when creating is possible, a "create" entry for a text that no
 * label equals (trimmed, ignoring case).
 */
export function comboboxEntries(options: readonly ComboboxOption[], text: string, settings: { filter: boolean; canCreate: boolean }): ComboboxEntry[] {
  const query = folded(text);
  const shown = settings.filter && query !== "" ? options.filter((option) => option.label.toLocaleLowerCase().includes(query)) : options;
  const entries: ComboboxEntry[] = shown.map((option) => ({ kind: "option", option }));
  if (settings.canCreate && query !== "" && !options.some((option) => folded(option.label) === query)) entries.push({ kind: "create", text });
  return entries;
}

export interface SelectMenuOption {
  value: string;
  label: string;
  hint?: string;
  keywords?: readonly string[];
  leading?: ReactNode;
  trailing?: ReactNode;
  group?: string;
  disabled?: boolean;
}

/** The searchable select shows a search field from this many options on. */
export const SEARCHABLE_FROM = 8;

export function isSearchable(optionCount: number, searchable: boolean | undefined): boolean {
  return searchable ?? optionCount >= SEARCHABLE_FROM;
}

/** Options whose label, hint and keywords, joined with spaces, contain the trimmed query. */
export function selectMenuMatches(options: readonly SelectMenuOption[], query: string): SelectMenuOption[] {
  const wanted = folded(query);
  if (wanted === "") return [...options];
  return options.filter((option) => [option.label, option.hint ?? "", ...(option.keywords ?? [])].join(" ").toLocaleLowerCase().includes(wanted));
}
