/**
 * The ready-made fields of the palette: each makes a complete field sized and placed for the
 * cheque at hand from fractions of its width and height, so a new field lands roughly where such
 * a field sits on a typical cheque and never inside the default keep-clear band at the bottom.
 */
import { defaultKeepClear, newField } from "@/app/model/fields";
import { boundsOf, boxesWidth, fieldZoneBounds, rectsOverlap, type Rect } from "@/app/model/geometry";
import type { BilingualText, Field, FieldLanguage, FieldType, Template, Zone } from "@/app/model/template";
import type { Point } from "./angles";
import { roundMm } from "./rounding";
import { clampNumber } from "@/app/ui/numberText";

export type PresetGroup = "core" | "restriction" | "reference" | "image" | "other";
export const presetGroups: readonly PresetGroup[] = ["core", "restriction", "reference", "image", "other"];

export interface PresetContext {
  widthMm: number;
  heightMm: number;
  lang: FieldLanguage;
}

export interface FieldPreset {
  id: string;
  group: PresetGroup;
  /** A name of the palette's icon set. */
  icon: string;
  label: BilingualText;
  create(context: PresetContext): Field;
}

export const PRESET_DRAG_TYPE = "application/x-tallyquill-preset";

const MARGIN_MM = 2;
const BAND_GAP_MM = 1;
const WORDS_LINE_GAP_MM = 8;

// Products like 0.21 × 170 land a hair below the decimal they stand for (35.699999…); taking
// that dust off first keeps floor and round on the value the user reads.
function clean(value: number): number {
  return Math.round(value * 1e9) / 1e9;
}
function floorTenth(value: number): number {
  return Math.floor(clean(value * 10)) / 10 + 0;
}
function raiseTenth(value: number): number {
  return Math.ceil(clean(value * 10)) / 10 + 0;
}
/** Halves go up. */
function roundTenth(value: number): number {
  return Math.round(clean(value * 10)) / 10 + 0;
}

/** The lowest a preset's zone may reach: 1 mm above the default keep-clear strip. */
export function presetBandLimit(context: Pick<PresetContext, "widthMm" | "heightMm">): number {
  const strip = defaultKeepClear(context.widthMm, context.heightMm)[0];
  return (strip ? strip.y : context.heightMm) - BAND_GAP_MM;
}

export function placePresetZone(context: PresetContext, fx: number, fy: number, wMm: number, hMm: number, reserveBelowMm = 0): Zone {
  const limit = presetBandLimit(context);
  const w = floorTenth(Math.min(wMm, context.widthMm - 2 * MARGIN_MM));
  const h = floorTenth(Math.min(hMm, limit - MARGIN_MM));
  const x = roundTenth(clampNumber(fx * context.widthMm, MARGIN_MM, context.widthMm - MARGIN_MM - w));
  const y = roundTenth(clampNumber(fy * context.heightMm, MARGIN_MM, limit - h - reserveBelowMm));
  return { x, y, w, h };
}

/** The same with the width as a fraction of the cheque's width. */
export function placePresetZoneFraction(context: PresetContext, fx: number, fy: number, w: number, hMm: number, reserveBelowMm = 0): Zone {
  return placePresetZone(context, fx, fy, w * context.widthMm, hMm, reserveBelowMm);
}

export const presetLayout = {
  date: { fx: 0.78, fy: 0.06, w: 0.18, h: 6 },
  placeOfIssue: { fx: 0.56, fy: 0.06, w: 0.2, h: 6 },
  phraseRow1: { fy: 0.155 },
  phraseRow2: { fy: 0.22 },
  payee: { fx: 0.18, fy: 0.3, w: 0.62, h: 6.5 },
  words1: { fx: 0.18, fy: 0.43, w: 0.5, h: 6.5 },
  words2: { fx: 0.04, w: 0.64 },
  amountBox: { fx: 0.71, fy: 0.41, w: 0.25, h: 8 },
  endMiddle: { fx: 0.71, fy: 0.53, w: 0.25, h: 5.5 },
  lowRow1: { fy: 0.62 },
  lowRow2: { fy: 0.7 },
} as const;

interface Frac {
  fx: number;
  fy: number;
  w: number;
  h: number;
}

const L = presetLayout;
const at = (fx: number, fy: number, w: number, h: number): Frac => ({ fx, fy, w, h });

function fracZone(context: PresetContext, f: Frac): Zone {
  return placePresetZoneFraction(context, f.fx, f.fy, f.w, f.h);
}

/** Lines A and B of the amount in words; B sits 8 mm below A. */
export function wordsZones(context: PresetContext, twoLines: boolean): Zone[] {
  const a = placePresetZone(context, L.words1.fx, L.words1.fy, L.words1.w * context.widthMm, L.words1.h, twoLines ? WORDS_LINE_GAP_MM : 0);
  if (!twoLines) return [a];
  const b = placePresetZone(context, L.words2.fx, 0, L.words2.w * context.widthMm, L.words1.h);
  return [a, { ...b, y: roundTenth(a.y + WORDS_LINE_GAP_MM) }];
}

const CROSSING_LENGTH_MM = 28;
const CROSSING_ROTATION = 300;

/** A 28 mm band turned to 300°, centred in its turned bounding box near the top-left corner. */
export function crossingZone(context: PresetContext, thickness: number): Zone {
  const r = raiseTenth(4 + 2 * thickness);
  const a = (CROSSING_ROTATION * Math.PI) / 180;
  const cos = Math.abs(Math.cos(a));
  const sin = Math.abs(Math.sin(a));
  const boxW = raiseTenth(CROSSING_LENGTH_MM * cos + r * sin);
  const boxH = raiseTenth(CROSSING_LENGTH_MM * sin + r * cos);
  const box = placePresetZone(context, 0.02, 0.03, boxW, boxH);
  return {
    x: roundTenth(box.x + box.w / 2 - CROSSING_LENGTH_MM / 2),
    y: roundTenth(box.y + box.h / 2 - r / 2),
    w: CROSSING_LENGTH_MM,
    h: r,
  };
}

interface PresetSpec {
  id: string;
  group: PresetGroup;
  icon: string;
  label: BilingualText;
  type: FieldType;
  fieldLabel?: BilingualText;
  /** The preset's own language (the restriction phrases). */
  lang?: FieldLanguage;
  zones(context: PresetContext): Zone[];
  adjust?(field: Field, context: PresetContext): Field;
}

const numberTypes: ReadonlySet<FieldType> = new Set(["amount_number", "date", "date_boxes"]);

function amountNumber(prefix: string) {
  return (field: Field): Field => ({
    ...field,
    prefix,
    suffix: prefix,
    number: { decimals: 2, grouping: true, separators: "auto" },
  });
}

function amountWords(minSizePt: number, condenseTo: number, wrapZones: boolean) {
  return (field: Field): Field => ({
    ...field,
    font: { ...field.font, sizePt: 11 },
    fit: { ...field.fit, minSizePt, shrink: true, condenseTo, wrapZones },
    fillChar: "",
  });
}

function phrase(value: string) {
  return (field: Field): Field => ({
    ...field,
    source: { kind: "fixed", value },
    font: { ...field.font, sizePt: 10, weight: 700 },
  });
}

function formula(en: string, ar: string) {
  return (field: Field, context: PresetContext): Field => ({
    ...field,
    source: { kind: "formula", expr: context.lang === "ar" ? ar : en },
  });
}

const quoted = (text: string): string => `"${text}"`;
const WORDS_LABEL: BilingualText = { en: "Amount in words", ar: "المبلغ بالحروف" };
const DATE_LABEL: BilingualText = { en: "Date", ar: "التاريخ" };
const DEFAULT_BOXES_WIDTH = boxesWidth({ count: 8, boxW: 5, gap: 1 });

const specs: PresetSpec[] = [
  { id: "payee", group: "core", icon: "User", label: { en: "Payee", ar: "المستفيد" }, type: "payee", zones: (c) => [fracZone(c, L.payee)] },
  {
    id: "amount_number",
    group: "core",
    icon: "Banknote",
    label: { en: "Amount in figures", ar: "المبلغ بالأرقام" },
    type: "amount_number",
    zones: (c) => [fracZone(c, L.amountBox)],
    adjust: amountNumber(""),
  },
  {
    id: "amount_number_guarded",
    group: "core",
    icon: "Hash",
    label: { en: "Amount with #…# guards", ar: "المبلغ بين علامتي #…#" },
    type: "amount_number",
    zones: (c) => [fracZone(c, L.amountBox)],
    adjust: amountNumber("#"),
  },
  {
    id: "amount_words_1line",
    group: "core",
    icon: "Type",
    label: { en: "Amount in words (one line)", ar: "المبلغ بالحروف (سطر واحد)" },
    type: "amount_words",
    fieldLabel: WORDS_LABEL,
    zones: (c) => wordsZones(c, false),
    adjust: amountWords(7, 0.85, false),
  },
  {
    id: "amount_words_2lines",
    group: "core",
    icon: "TextWrap",
    label: { en: "Amount in words (two lines)", ar: "المبلغ بالحروف (سطران)" },
    type: "amount_words",
    fieldLabel: WORDS_LABEL,
    zones: (c) => wordsZones(c, true),
    adjust: amountWords(10, 0.92, true),
  },
  {
    id: "date",
    group: "core",
    icon: "Calendar",
    label: DATE_LABEL,
    type: "date",
    zones: (c) => [fracZone(c, L.date)],
    adjust: (f) => ({ ...f, fit: { ...f.fit, shrink: true, minSizePt: 7 } }),
  },
  {
    id: "date_boxes",
    group: "core",
    icon: "CalendarDays",
    label: { en: "Date in boxes (DDMMYYYY)", ar: "التاريخ في خانات (يوم شهر سنة)" },
    type: "date_boxes",
    fieldLabel: DATE_LABEL,
    zones: (c) => [placePresetZone(c, 1, 0.05, DEFAULT_BOXES_WIDTH, 6)],
  },
  {
    id: "place_of_issue",
    group: "core",
    icon: "MapPin",
    label: { en: "Place of issue", ar: "مكان الإصدار" },
    type: "text",
    zones: (c) => [fracZone(c, L.placeOfIssue)],
  },
  {
    id: "memo",
    group: "core",
    icon: "StickyNote",
    label: { en: "Memo / For", ar: "البيان" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.04, L.lowRow1.fy, 0.44, 5.5))],
  },
  {
    id: "crossing",
    group: "restriction",
    icon: "Slash",
    label: { en: "Crossing //", ar: "تسطير الشيك //" },
    type: "crossing",
    fieldLabel: { en: "Crossing", ar: "تسطير" },
    zones: (c) => [crossingZone(c, 0.4)],
    adjust: (f) => ({ ...f, crossing: { thickness: 0.4, text: "" }, rotation: CROSSING_ROTATION }),
  },
  {
    id: "ac_payee_only",
    group: "restriction",
    icon: "ShieldCheck",
    label: { en: quoted("A/C Payee Only"), ar: `عبارة ${quoted("A/C Payee Only")}` },
    type: "fixed_text",
    lang: "en",
    zones: (c) => [fracZone(c, at(0.2, L.phraseRow1.fy, 0.18, 5))],
    adjust: phrase("A/C Payee Only"),
  },
  {
    id: "not_negotiable",
    group: "restriction",
    icon: "Ban",
    label: { en: quoted("Not Negotiable"), ar: `عبارة ${quoted("Not Negotiable")}` },
    type: "fixed_text",
    lang: "en",
    zones: (c) => [fracZone(c, at(0.39, L.phraseRow1.fy, 0.18, 5))],
    adjust: phrase("Not Negotiable"),
  },
  {
    id: "first_beneficiary_only",
    group: "restriction",
    icon: "ShieldCheck",
    label: { en: `${quoted("Pay to the first beneficiary")} (Arabic)`, ar: "يصرف للمستفيد الأول" },
    type: "fixed_text",
    lang: "ar",
    zones: (c) => [fracZone(c, at(0.58, L.phraseRow1.fy, 0.18, 5))],
    adjust: phrase("يصرف للمستفيد الأول"),
  },
  {
    id: "not_endorsable",
    group: "restriction",
    icon: "Ban",
    label: { en: `${quoted("Not endorsable")} (Arabic)`, ar: "غير قابل للتظهير" },
    type: "fixed_text",
    lang: "ar",
    zones: (c) => [fracZone(c, at(0.77, L.phraseRow1.fy, 0.18, 5))],
    adjust: phrase("غير قابل للتظهير"),
  },
  {
    id: "not_valid_before",
    group: "restriction",
    icon: "CalendarClock",
    label: { en: "Not valid before (date)", ar: "لا يصرف قبل (تاريخ)" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.2, L.phraseRow2.fy, 0.37, 5))],
    adjust: formula("Not valid before {date}", "لا يصرف قبل {date}"),
  },
  {
    id: "instalment",
    group: "reference",
    icon: "ListOrdered",
    label: { en: "Instalment (n of N)", ar: "رقم القسط (n من N)" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.58, L.phraseRow2.fy, 0.18, 5))],
    adjust: formula("{n} of {N}", "{n} من {N}"),
  },
  {
    id: "unit_no",
    group: "reference",
    icon: "House",
    label: { en: "Unit no.", ar: "رقم الوحدة" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.77, L.phraseRow2.fy, 0.18, 5))],
  },
  {
    id: "contract_no",
    group: "reference",
    icon: "FileText",
    label: { en: "Contract no.", ar: "رقم العقد" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.04, L.lowRow2.fy, 0.21, 5))],
  },
  {
    id: "project",
    group: "reference",
    icon: "BuildingComplex",
    label: { en: "Project", ar: "المشروع" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.27, L.lowRow2.fy, 0.21, 5))],
  },
  {
    id: "invoice_no",
    group: "reference",
    icon: "Receipt",
    label: { en: "Invoice no.", ar: "رقم الفاتورة" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.75, L.lowRow2.fy, 0.21, 5))],
  },
  {
    id: "stamp",
    group: "image",
    icon: "Stamp",
    label: { en: "Stamp image", ar: "صورة الختم" },
    type: "image",
    fieldLabel: { en: "Stamp", ar: "الختم" },
    zones: (c) => {
      const side = Math.min(24, 0.3 * c.heightMm);
      return [placePresetZone(c, 0.6, 0.5, side, side)];
    },
  },
  {
    id: "signature",
    group: "image",
    icon: "Signature",
    label: { en: "Signature image", ar: "صورة التوقيع" },
    type: "image",
    fieldLabel: { en: "Signature", ar: "التوقيع" },
    zones: (c) => [placePresetZone(c, 0.56, 0.56, Math.min(36, 0.25 * c.widthMm), Math.min(14, 0.18 * c.heightMm))],
  },
  {
    id: "company_name",
    group: "other",
    icon: "Building",
    label: { en: "Company name", ar: "اسم الشركة" },
    type: "text",
    zones: (c) => [fracZone(c, L.endMiddle)],
  },
  {
    id: "drawer_name",
    group: "other",
    icon: "UserPen",
    label: { en: "Drawer name", ar: "اسم الساحب" },
    type: "text",
    zones: (c) => [fracZone(c, L.endMiddle)],
  },
  {
    id: "signatory_name",
    group: "other",
    icon: "PenLine",
    label: { en: "Signatory name", ar: "اسم الموقّع" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.52, L.lowRow1.fy, 0.44, 5.5))],
  },
  {
    id: "signatory_title",
    group: "other",
    icon: "BadgeCheck",
    label: { en: "Signatory title", ar: "صفة الموقّع" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.52, L.lowRow2.fy, 0.21, 5))],
  },
  {
    id: "custom_text",
    group: "other",
    icon: "TextCursorInput",
    label: { en: "Custom text", ar: "نص مخصص" },
    type: "text",
    zones: (c) => [fracZone(c, at(0.04, L.lowRow2.fy, 0.44, 5.5))],
  },
];

function toPreset(spec: PresetSpec): FieldPreset {
  return {
    id: spec.id,
    group: spec.group,
    icon: spec.icon,
    label: spec.label,
    create(context) {
      // Numbers and dates keep newField's own language (English); the rest follows the interface.
      const lang = spec.lang ?? (numberTypes.has(spec.type) ? undefined : context.lang);
      const field = newField(spec.type, { lang, label: { ...(spec.fieldLabel ?? spec.label) }, zones: spec.zones(context) });
      return spec.adjust ? spec.adjust(field, context) : field;
    },
  };
}

export const fieldPresets: readonly FieldPreset[] = specs.map(toPreset);

export function findFieldPreset(id: string): FieldPreset | undefined {
  return fieldPresets.find((preset) => preset.id === id);
}

/** The presets a palette search matches: English labels without case, Arabic labels as typed. */
export function matchPresets(query: string): FieldPreset[] {
  const q = query.trim().toLowerCase();
  return fieldPresets.filter((p) => q === "" || p.label.en.toLowerCase().includes(q) || p.label.ar.includes(q));
}

export const usualFields: readonly string[] = ["payee", "date", "amount_number", "amount_words_2lines"];

// ---------------------------------------------------------------------------------------------
// Placing

function shiftZones(field: Field, dx: number, dy: number): Field {
  return { ...field, zones: field.zones.map((z) => ({ x: roundMm(z.x + dx), y: roundMm(z.y + dy), w: z.w, h: z.h })) };
}

/** The field moved by as much of (dx, dy) as keeps its drawn bounds on the cheque. */
function keepInside(field: Field, dx: number, dy: number, template: Pick<Template, "widthMm" | "heightMm">): Field {
  const b = boundsOf(fieldZoneBounds(field));
  if (!b) return field;
  const cx = Math.max(-b.x, Math.min(dx, template.widthMm - b.x - b.w));
  const cy = Math.max(-b.y, Math.min(dy, template.heightMm - b.y - b.h));
  return shiftZones(field, cx, cy);
}

const MAX_SHIFTS = 12;

export function placeNewField(field: Field, template: Pick<Template, "fields" | "keepClear" | "widthMm" | "heightMm">): Field {
  const obstacles: Rect[] = [...template.fields.filter((f) => !f.hidden).flatMap((f) => f.zones), ...template.keepClear];
  const free = (candidate: Field): boolean => candidate.zones.every((zone) => !obstacles.some((o) => rectsOverlap(zone, o)));
  if (free(field)) return field;
  const bounds = boundsOf(field.zones);
  if (bounds) {
    const step = roundMm(bounds.h + 1);
    for (let n = 1; n <= MAX_SHIFTS; n += 1) {
      for (const shift of [n * step, -n * step]) {
        if (bounds.y + shift < 0 || bounds.y + bounds.h + shift > template.heightMm) continue;
        const moved = shiftZones(field, 0, shift);
        if (free(moved)) return moved;
      }
    }
  }
  return keepInside(field, 2, 2, template);
}

/** The first zone's left edge at the point's x, its vertical centre at the point's y. */
export function placeDroppedField(field: Field, point: Point, template: Pick<Template, "widthMm" | "heightMm">): Field {
  const first = field.zones[0];
  if (!first) return field;
  return keepInside(field, point.x - first.x, point.y - (first.y + first.h / 2), template);
}
