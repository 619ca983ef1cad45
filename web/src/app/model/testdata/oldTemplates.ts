/**
 * Small templates as each older schema version stored them, written by hand from the record
 * definitions of those versions: what the upgrade tests start from.
 */
const times = { createdAt: "2024-01-10T08:00:00.000Z", updatedAt: "2024-02-01T08:00:00.000Z" };
const zone = (x: number, y: number, w: number, h: number) => ({ x, y, w, h });

/** Version 1 carried no version number at all. */
export const templateV1 = {
  id: "tpl-v1",
  name: "Current account",
  bankName: "Banque Misr",
  bankColor: "#1f4e79",
  userImageAssetId: "tile-1",
  widthMm: 175,
  heightMm: 80,
  backgroundAssetId: null,
  fields: [
    {
      id: "payee_1",
      type: "payee",
      lang: "ar",
      label: { en: "Payee", ar: "المستفيد" },
      zones: [zone(30, 28, 100, 7)],
      font: { family: "Noto Naskh Arabic", sizePt: 12, weight: 400, color: "#000000", letterSpacing: 0 },
    },
    { id: "amount_1", type: "amount_number", lang: "en", zones: [zone(130, 30, 38, 7)], number: { decimals: 2, grouping: true, digits: "arabic" } },
    { id: "words_1", type: "amount_words", lang: "ar", zones: [zone(30, 40, 110, 7)], words: { currency: "EGP", style: null } },
    { id: "date_1", type: "date", lang: "en", dir: "ltr", zones: [zone(130, 12, 38, 6)], date: { format: "DD/MM/YYYY" } },
    { id: "stamp_1", type: "image", zones: [zone(120, 55, 40, 18)], image: { assetId: "stamp-1", opacity: 1, tint: null } },
  ],
  ...times,
};

export const templateV2 = {
  id: "tpl-v2",
  name: "Salaries",
  bankName: "CIB",
  bankColor: "#0a7d4f",
  userImageAssetId: null,
  userImageSourceAssetId: null,
  userImageCrop: null,
  bankShape: "circle",
  bankInitials: "CIB",
  widthMm: 160,
  heightMm: 75,
  backgroundAssetId: "scan-2",
  keepClear: [],
  fields: [
    { id: "payee_1", type: "payee", lang: "en", zones: [zone(25, 25, 100, 7)] },
    { id: "words_1", type: "amount_words", lang: "en", zones: [zone(25, 35, 110, 7)], words: { currency: "USD", style: null } },
    {
      id: "boxes_1",
      type: "date_boxes",
      lang: "en",
      zones: [zone(110, 10, 47, 6)],
      boxes: { boxW: 5, gap: 1, count: 8, format: "ddmmyyyy", digits: "latin" },
    },
    { id: "line_1", type: "line", zones: [zone(25, 60, 60, 2)], line: { thickness: 0.3 } },
  ],
  schemaVersion: 2,
  ...times,
};

export const templateV3 = {
  ...templateV2,
  id: "tpl-v3",
  languages: "en",
  fields: [
    { id: "payee_1", type: "payee", lang: "en", zones: [zone(25, 25, 100, 7)] },
    { id: "amount_1", type: "amount_number", lang: "ar", zones: [zone(110, 25, 38, 7)], number: { decimals: 2, grouping: true, digits: "arabic" } },
    {
      id: "crossing_1",
      type: "crossing",
      zones: [zone(20, 5, 30, 20)],
      rotation: 0,
      crossing: { thickness: 0.4, text: "A/C Payee", angle: 30 },
    },
  ],
  schemaVersion: 3,
};

export const templateV4 = {
  ...templateV2,
  id: "tpl-v4",
  languages: "ar",
  arabicDigits: "latin",
  fields: [
    { id: "amount_1", type: "amount_number", lang: "en", digits: "auto", zones: [zone(110, 25, 38, 7)], number: { decimals: 2, grouping: true } },
    {
      id: "city_1",
      type: "fixed_text",
      lang: "ar",
      digits: "typed",
      zones: [zone(10, 60, 40, 7)],
      source: { kind: "fixed", value: "Cairo", valueAr: "القاهرة" },
    },
    { id: "memo_1", type: "text", lang: "ar", digits: "typed", zones: [zone(10, 50, 60, 7)] },
  ],
  schemaVersion: 4,
};

export const templateV5 = {
  ...templateV4,
  id: "tpl-v5",
  languages: "ar",
  arabicDigits: "arabic",
  fields: [
    { id: "date_1", type: "date", lang: "ar", dir: "lang", digits: "arabic", zones: [zone(120, 10, 40, 6)], date: { format: "D MMMM YYYY" } },
    { id: "ref_1", type: "text", lang: "en", digits: "latin", zones: [zone(10, 10, 50, 6)], date: { format: "YYYY-MM-DD" } },
    { id: "boxes_1", type: "date_boxes", lang: "en", digits: "latin", zones: [zone(100, 20, 59, 6)], boxes: { boxW: 5, gap: 1, count: 10, format: "DD/mm/yyyy" } },
  ],
  schemaVersion: 5,
};
