// The settings screen's sections, in the order the screen shows them, and which one an address names.
import { CaseSensitive, Info, Printer, SlidersHorizontal, Type, type LucideIcon } from "lucide-react";

export const settingsSections = ["general", "words", "printers", "fonts", "about"] as const;
export type SettingsSection = (typeof settingsSections)[number];

export const sectionIcons: Readonly<Record<SettingsSection, LucideIcon>> = {
  general: SlidersHorizontal,
  words: CaseSensitive,
  printers: Printer,
  fonts: Type,
  about: Info,
};

/** The address query parameter that names the section. */
export const SECTION_PARAM = "section";

/** The section an address value names; a missing or unknown value is the general one. */
export function settingsSectionOf(value: string | null | undefined): SettingsSection {
  return settingsSections.find((section) => section === value) ?? "general";
}

/**
 * The query of the settings address once `section` is chosen: the general section carries no
 * parameter, every other one its id. Other parameters are kept.
 */
export function searchForSection(current: URLSearchParams, section: SettingsSection): URLSearchParams {
  const next = new URLSearchParams(current);
  if (section === "general") next.delete(SECTION_PARAM);
  else next.set(SECTION_PARAM, section);
  return next;
}
