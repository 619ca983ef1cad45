// What the templates list shows and decides, free of React: the card drawings, the search, the dates
// and which files a deleted template leaves unused.
import { findBank } from "@/app/banks";
import { leftToRightDates } from "@/app/i18n";
import type { FieldType, Template } from "@/app/model/template";
import type { SchematicField, SchematicKind } from "@/app/ui/schematic";

const kindByType: Record<FieldType, SchematicKind> = {
  text: "text",
  payee: "text",
  fixed_text: "text",
  amount_number: "amount",
  amount_words: "amount",
  date: "date",
  date_boxes: "date",
  image: "image",
  line: "line",
  crossing: "line",
};

/** One rectangle per zone of every field that prints. */
export function templateSchematic(template: Pick<Template, "fields">): SchematicField[] {
  return template.fields
    .filter((field) => !field.hidden)
    .flatMap((field) =>
      field.zones.map((zone) => ({
        xMm: zone.x,
        yMm: zone.y,
        wMm: zone.w,
        hMm: zone.h,
        rotation: field.rotation,
        kind: kindByType[field.type],
      })),
    );
}

/** Keep-clear areas count as the bottom band when they end within this distance of the bottom edge. */
const BOTTOM_TOLERANCE_MM = 0.5;

/** Height of the keep-clear band along the cheque's bottom; 0 when no area reaches it. */
export function keepClearBandHeight(template: Pick<Template, "keepClear" | "heightMm">): number {
  const height = template.heightMm;
  return template.keepClear
    .filter((zone) => zone.y + zone.h >= height - BOTTOM_TOLERANCE_MM)
    .reduce((band, zone) => Math.max(band, height - zone.y), 0);
}

/** The search text as it is compared: trimmed and lower-cased. */
export function searchKey(query: string): string {
  return query.trim().toLowerCase();
}

/**
 * Whether a template matches a search key: its name, its bank name, or the Arabic name the bank
 * directory gives that bank, so a search in Arabic finds a template stored in English.
 */
export function matchesSearch(template: Pick<Template, "name" | "bankName">, key: string): boolean {
  if (key === "") return true;
  const arabicName = findBank(template.bankName)?.nameAr ?? "";
  return [template.name, template.bankName, arabicName].some((text) => text.toLowerCase().includes(key));
}

export function filterTemplates<T extends Pick<Template, "name" | "bankName">>(templates: readonly T[], query: string): readonly T[] {
  const key = searchKey(query);
  return key === "" ? templates : templates.filter((template) => matchesSearch(template, key));
}

/**
 * A printer offset on the printer card: one decimal, "+" above 0, "−" (U+2212) below 0, none at 0.
 * The sign follows the stored value, so a correction too small to show in the figure still shows
 * which way the printer is shifted (0.04 is "+0.0").
 */
export function printerOffsetText(mm: number): string {
  const digits = Math.abs(mm).toFixed(1);
  if (mm === 0) return digits;
  return `${mm > 0 ? "+" : "\u2212"}${digits}`;
}

/** The locale of dates: Latin digits in the Arabic interface too. */
export function dateLocale(language: string): string {
  return language.startsWith("ar") ? "ar-EG-u-nu-latn" : "en-GB";
}

// Making a date format costs far more than using one, and the list formats a date per card.
const updatedFormats = new Map<string, Intl.DateTimeFormat>();

/** A template's last change in the medium date style of the interface's locale. */
export function updatedDate(updatedAt: string, language: string): string {
  const at = new Date(updatedAt);
  if (Number.isNaN(at.getTime())) return "";
  const locale = dateLocale(language);
  let format = updatedFormats.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { dateStyle: "medium" });
    updatedFormats.set(locale, format);
  }
  return language.startsWith("ar") ? leftToRightDates(format.format(at)) : format.format(at);
}

/**
 * The scan and bank picture of a deleted template that no remaining template refers to. Its image
 * fields' pictures and its uncropped bank picture are never offered: other records may hold them.
 */
export function unusedTemplateAssets(deleted: Template, remaining: readonly Template[]): string[] {
  const candidates = [...new Set([deleted.backgroundAssetId, deleted.userImageAssetId])].filter((id): id is string => id !== null);
  if (candidates.length === 0) return [];
  const used = new Set<string>();
  for (const template of remaining) {
    for (const id of [template.backgroundAssetId, template.userImageAssetId, template.userImageSourceAssetId]) if (id) used.add(id);
    for (const field of template.fields) {
      if (field.image?.assetId) used.add(field.image.assetId);
      if (field.image?.sourceAssetId) used.add(field.image.sourceAssetId);
    }
  }
  return candidates.filter((id) => !used.has(id));
}
