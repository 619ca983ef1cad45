/**
 * Templates to and from the file's form. Only the layout travels: the template's id, times, scan,
 * bank picture and the pictures of image fields stay behind, and an imported template gets a new
 * id and the import time.
 */
import type { Field, Template, Zone } from "@/app/model/template";
import { upgradeTemplate } from "@/app/model/upgrade";
import { TemplateError } from "@/app/model/validate";
import { newId } from "@/app/start/ids";
import { cleanText } from "./cleanText";
import type { TransferField, TransferTemplate } from "./fileSchema";
import { TransferError } from "./transferError";

const INITIALS = 5;

/** A template made from a file, and its image fields, which have no picture yet. */
export interface ImportedTemplate {
  template: Template;
  imageFieldIds: string[];
}

function initials(value: string | null): string | null {
  if (value === null) return null;
  const cleaned = cleanText(value, INITIALS);
  return cleaned === "" ? null : cleaned;
}

const zoneOf = (zone: Zone): Zone => ({ x: zone.x, y: zone.y, w: zone.w, h: zone.h });

function sourceOf(source: Field["source"]): TransferField["source"] {
  switch (source.kind) {
    case "input":
      return { kind: "input" };
    case "column":
      return source.column === undefined ? { kind: "column" } : { kind: "column", column: source.column };
    case "fixed":
      return source.valueAr === undefined
        ? { kind: "fixed", value: source.value }
        : { kind: "fixed", value: source.value, valueAr: source.valueAr };
    case "formula":
      return { kind: "formula", expr: source.expr };
  }
}

/** A field's layout, members in writing order; option records only when the field has them. */
function fieldToTransfer(field: Field): TransferField {
  const { font, fit } = field;
  const out: TransferField = {
    id: field.id,
    type: field.type,
    label: { en: cleanText(field.label.en), ar: cleanText(field.label.ar) },
    zones: field.zones.map(zoneOf),
    rotation: field.rotation,
    dir: field.dir,
    align: field.align,
    font: { family: font.family, sizePt: font.sizePt, weight: font.weight, color: font.color, letterSpacing: font.letterSpacing },
    fit: { minSizePt: fit.minSizePt, shrink: fit.shrink, condenseTo: fit.condenseTo, wrapZones: fit.wrapZones, stack: fit.stack },
    prefix: field.prefix,
    suffix: field.suffix,
    fillChar: field.fillChar,
    source: sourceOf(field.source),
    lang: field.lang,
    digits: field.digits,
    locked: field.locked,
    hidden: field.hidden,
  };
  if (field.keepFont) out.keepFont = true;
  if (field.number) {
    const { decimals, grouping, separators } = field.number;
    out.number = { decimals, grouping, separators };
  }
  if (field.date) out.date = field.date.legacy ? { pattern: field.date.pattern, legacy: true } : { pattern: field.date.pattern };
  if (field.words) {
    const { currency, style } = field.words;
    out.words = {
      currency,
      style:
        style === null
          ? null
          : { useAnd: style.useAnd, titleCase: style.titleCase, only: style.only, fraction: style.fraction, qualifier: style.qualifier },
    };
  }
  if (field.boxes) {
    const { boxW, gap, count, format } = field.boxes;
    out.boxes = { boxW, gap, count, format };
  }
  if (field.crossing) out.crossing = { thickness: field.crossing.thickness, text: field.crossing.text };
  if (field.image) out.image = { opacity: field.image.opacity, tint: field.image.tint };
  if (field.line) out.line = { thickness: field.line.thickness };
  return out;
}

/** A template's layout as the file carries it, members in writing order. */
export function templateToTransfer(template: Template): TransferTemplate {
  return {
    name: cleanText(template.name),
    bankName: cleanText(template.bankName),
    bankColor: template.bankColor,
    bankShape: template.bankShape,
    bankInitials: initials(template.bankInitials),
    languages: template.languages,
    arabicDigits: template.arabicDigits,
    widthMm: template.widthMm,
    heightMm: template.heightMm,
    paperOption: "a4_center",
    keepClear: template.keepClear.map(zoneOf),
    fields: template.fields.map(fieldToTransfer),
  };
}

/** A field as written, with no picture: a file never says which picture a field showed. */
function fieldFromTransfer(field: TransferField): Record<string, unknown> {
  if (!field.image) return { ...field };
  return { ...field, image: { ...field.image, assetId: null, sourceAssetId: null, crop: null, cropShape: null } };
}

/**
 * A new template from a file's layout: a fresh id, both times `now`, no scan and no
 * pictures, upgraded and checked like every template that enters the program.
 */
export function transferToTemplate(transfer: TransferTemplate, schemaVersion: number, now: Date): ImportedTemplate {
  const at = now.toISOString();
  const name = cleanText(transfer.name);
  if (name === "") {
    throw new TransferError("damaged", "A template has no name", ["name: is empty once control characters are removed"]);
  }
  const raw = {
    id: newId(),
    name,
    bankName: cleanText(transfer.bankName),
    bankColor: transfer.bankColor,
    userImageAssetId: null,
    userImageSourceAssetId: null,
    userImageCrop: null,
    bankShape: transfer.bankShape,
    bankInitials: initials(transfer.bankInitials),
    languages: transfer.languages,
    arabicDigits: transfer.arabicDigits,
    widthMm: transfer.widthMm,
    heightMm: transfer.heightMm,
    backgroundAssetId: null,
    keepClear: transfer.keepClear.map(zoneOf),
    fields: transfer.fields.map(fieldFromTransfer),
    schemaVersion,
    createdAt: at,
    updatedAt: at,
  };
  const template = upgradeChecked(raw);
  return { template, imageFieldIds: template.fields.filter((field) => field.type === "image").map((field) => field.id) };
}

/** `upgradeTemplate`, its refusals as a `TransferError` with the same words. */
export function upgradeChecked(raw: unknown): Template {
  try {
    return upgradeTemplate(raw);
  } catch (error) {
    if (!(error instanceof TemplateError)) throw error;
    throw new TransferError(error.code === "newer_version" ? "newer_version" : "damaged", error.summary, error.issues);
  }
}
