/**
 * Making fields: their ids, their defaults per type, and the default keep-clear strip of a new
 * template. The defaults are what the designer drops on the cheque and what upgrades fill into
 * old layouts, so changing one changes how old templates print.
 */
import type { BilingualText, Field, FieldLanguage, FieldType, Zone } from "./template";

/** Default print family per field language. */
export const defaultFonts: Readonly<Record<FieldLanguage, string>> = {
  ar: "Noto Naskh Arabic",
  en: "Noto Sans",
};

/** Types that print numbers and so start out in English, left to right. */
const numericTypes: ReadonlySet<FieldType> = new Set(["amount_number", "date", "date_boxes"]);

export const defaultFieldLabels: Readonly<Record<FieldType, Readonly<BilingualText>>> = {
  text: { en: "Text", ar: "نص" },
  payee: { en: "Payee", ar: "المستفيد" },
  amount_number: { en: "Amount", ar: "المبلغ" },
  amount_words: { en: "Amount in words", ar: "المبلغ بالحروف" },
  date: { en: "Date", ar: "التاريخ" },
  date_boxes: { en: "Date (boxes)", ar: "التاريخ (خانات)" },
  crossing: { en: "Crossing", ar: "تسطير" },
  fixed_text: { en: "Fixed text", ar: "نص ثابت" },
  image: { en: "Image", ar: "صورة" },
  line: { en: "Line", ar: "خط" },
};

const textZone: Zone = { x: 30, y: 28, w: 100, h: 7 };

export const defaultFieldZones: Readonly<Record<FieldType, Readonly<Zone>>> = {
  text: textZone,
  payee: textZone,
  fixed_text: textZone,
  amount_number: { x: 130, y: 30, w: 38, h: 7 },
  amount_words: { x: 30, y: 40, w: 110, h: 7 },
  date: { x: 130, y: 12, w: 38, h: 6 },
  // Exactly as wide as the default eight boxes: 8 × 5 + 7 × 1.
  date_boxes: { x: 120, y: 12, w: 47, h: 6 },
  crossing: { x: 10, y: 10, w: 28, h: 4.8 },
  image: { x: 120, y: 55, w: 40, h: 18 },
  line: { x: 30, y: 60, w: 60, h: 2 },
};

/** A label in the wanted language, else English, else Arabic. */
export function labelIn(label: BilingualText, lang: FieldLanguage): string {
  return label[lang] || label.en || label.ar;
}

/**
 * True for every type that prints text in a font and a language, date boxes included; images,
 * lines and crossings have no language.
 */
export function printsText(field: Pick<Field, "type">): boolean {
  return field.type !== "image" && field.type !== "line" && field.type !== "crossing";
}

const TEXT_IN_LINES_TYPES: ReadonlySet<FieldType> = new Set(["text", "payee", "amount_number", "amount_words", "date", "fixed_text"]);

/**
 * True for the types whose text is laid out in lines, so a sample can stand in for it and it has
 * lines, alignment, fitting and a direction. Date boxes print text too, but one character per
 * box, and none of that changes them.
 */
export function printsTextInLines(field: Pick<Field, "type">): boolean {
  return TEXT_IN_LINES_TYPES.has(field.type);
}

// ---------------------------------------------------------------------------------------------
// Ids

const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";
const COUNTER_SPAN = 36 * 36;

// Lives as long as the page, so ids made in one session also differ in their last two characters.
let idCounter = 0;

function randomBase36(length: number): string {
  let out = "";
  const bytes = new Uint8Array(length * 2);
  while (out.length < length) {
    crypto.getRandomValues(bytes);
    for (const byte of bytes) {
      // 252 = 7 × 36: dropping the top four values keeps every character equally likely.
      if (byte < 252 && out.length < length) out += BASE36[byte % 36];
    }
  }
  return out;
}

/** A fresh field id: the type, "_", four random base-36 characters and a two-character counter. */
export function newFieldId(type: FieldType): string {
  idCounter = (idCounter + 1) % COUNTER_SPAN;
  return `${type}_${randomBase36(4)}${idCounter.toString(36).padStart(2, "0")}`;
}

// ---------------------------------------------------------------------------------------------
// Keep-clear

/** One strip along the bottom edge (where the MICR band sits), at most 16 mm or a third high. */
export function defaultKeepClear(widthMm: number, heightMm: number): Zone[] {
  const strip = Math.min(16, heightMm / 3);
  return [{ x: 0, y: heightMm - strip, w: widthMm, h: strip }];
}

// ---------------------------------------------------------------------------------------------
// newField

export interface NewFieldOptions {
  id?: string;
  lang?: FieldLanguage;
  label?: BilingualText;
  zones?: Zone[];
  /** Laid over the finished field key by key, so it wins over every default. */
  patch?: Partial<Field>;
}

function defaultLanguage(type: FieldType): FieldLanguage {
  return numericTypes.has(type) ? "en" : "ar";
}

function defaultAlign(type: FieldType, lang: FieldLanguage): Field["align"] {
  if (type === "amount_number" || type === "date_boxes") return "center";
  if (type === "date") return "left";
  return lang === "ar" ? "right" : "left";
}

function defaultDirection(type: FieldType): Field["dir"] {
  if (numericTypes.has(type)) return "ltr";
  return type === "amount_words" ? "lang" : "auto";
}

function typeOptions(type: FieldType): Partial<Field> {
  switch (type) {
    case "amount_number":
      return { number: { decimals: 2, grouping: true, separators: "auto" } };
    case "amount_words":
      return { words: { currency: null, style: null } };
    case "date":
      return { date: { pattern: "DD/MM/YYYY" } };
    case "date_boxes":
      return { boxes: { boxW: 5, gap: 1, count: 8, format: "DDMMYYYY" } };
    case "crossing":
      return { crossing: { thickness: 0.4, text: "" } };
    case "image":
      return {
        image: { assetId: null, opacity: 1, tint: null, sourceAssetId: null, crop: null, cropShape: null },
      };
    case "line":
      return { line: { thickness: 0.3 } };
    default:
      return {};
  }
}

/** A field of the given type with every default filled in. */
export function newField(type: FieldType, options: NewFieldOptions = {}): Field {
  const lang = options.lang ?? defaultLanguage(type);
  const label = options.label ?? defaultFieldLabels[type];
  const zones = options.zones ?? [defaultFieldZones[type]];
  // Date boxes hold only digits, so they keep the Latin family whatever the language.
  const family = type === "date_boxes" ? defaultFonts.en : defaultFonts[lang];
  const typed = type === "payee" || type === "text" || type === "fixed_text";

  const field: Field = {
    id: options.id ?? newFieldId(type),
    type,
    label: { en: label.en, ar: label.ar },
    zones: zones.map((zone) => ({ x: zone.x, y: zone.y, w: zone.w, h: zone.h })),
    rotation: type === "crossing" ? 300 : 0,
    dir: defaultDirection(type),
    align: defaultAlign(type, lang),
    font: { family, sizePt: 11, weight: 400, color: "#000000", letterSpacing: 0 },
    fit: { minSizePt: 7, shrink: true, condenseTo: 0.85, wrapZones: type === "amount_words", stack: false },
    prefix: "",
    suffix: "",
    fillChar: "",
    source: type === "fixed_text" ? { kind: "fixed", value: "" } : { kind: "input" },
    lang,
    digits: typed ? "typed" : "auto",
    locked: false,
    hidden: false,
    ...typeOptions(type),
  };
  return options.patch ? { ...field, ...options.patch } : field;
}
