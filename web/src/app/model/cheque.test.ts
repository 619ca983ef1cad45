import { describe, expect, it } from "vitest";
import {
  amountProblem,
  chequeCurrency,
  chequeStatusLabels,
  chequeStatuses,
  chequeValuesSchema,
  emptyChequeValues,
  resolveWordsSettings,
  snapshotOf,
  snapshotSchema,
  type WordsSettings,
} from "./cheque";
import { defaultKeepClear, newField } from "./fields";
import type { Field, Template, WordsStyle } from "./template";

const enStyle: WordsStyle = { useAnd: true, titleCase: true, only: false, fraction: "numeric", qualifier: false };
const arStyle: WordsStyle = { useAnd: false, titleCase: false, only: true, fraction: "words", qualifier: true };
const settings: WordsSettings = { defaultCurrency: "SAR", wordsStyle: { en: enStyle, ar: arStyle } };

function words(id: string, patch: Partial<Field> = {}): Field {
  return newField("amount_words", { id, patch });
}

function template(fields: Field[]): Template {
  return {
    id: "tpl-1",
    name: "Main account",
    bankName: "National Bank",
    bankColor: "#123456",
    userImageAssetId: "tile",
    userImageSourceAssetId: "tile-src",
    userImageCrop: { x: 0, y: 0, w: 1, h: 1 },
    bankShape: "circle",
    bankInitials: "NB",
    languages: "both",
    arabicDigits: "arabic",
    widthMm: 175,
    heightMm: 80,
    backgroundAssetId: "scan",
    keepClear: defaultKeepClear(175, 80),
    fields,
    schemaVersion: 6,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-02-01T00:00:00.000Z",
  };
}

describe("chequeValuesSchema", () => {
  it.each<[string, unknown, boolean]>([
    ["empty values", emptyChequeValues(), true],
    ["an instalment 2 of 3", { ...emptyChequeValues(), instalment: { n: 2, total: 3 } }, true],
    ["free text in amount and date", { ...emptyChequeValues(), amount: "twelve", date: "soon" }, true],
    ["instalment 0 of 3", { ...emptyChequeValues(), instalment: { n: 0, total: 3 } }, false],
    ["instalment 1 of 2.5", { ...emptyChequeValues(), instalment: { n: 1, total: 2.5 } }, false],
    ["instalment absent", { payee: "", amount: "", date: "", fields: {}, overrides: {} }, false],
    ["a field value that is a number", { ...emptyChequeValues(), fields: { memo: 5 } }, false],
    ["an amount that is a number", { ...emptyChequeValues(), amount: 12.5 }, false],
  ])("%s → %s", (_name, values, ok) => {
    expect(chequeValuesSchema.safeParse(values).success).toBe(ok);
  });

  it("gives a fresh record each time", () => {
    const first = emptyChequeValues();
    first.fields.memo = "x";
    expect(emptyChequeValues()).toEqual({ payee: "", amount: "", date: "", fields: {}, overrides: {}, instalment: null });
  });
});

describe("snapshotOf", () => {
  it("keeps only what prints, and passes snapshotSchema", () => {
    const fields = [newField("payee", { id: "p" }), words("w")];
    const snapshot = snapshotOf(template(fields));
    expect(snapshot).toEqual({ templateId: "tpl-1", name: "Main account", widthMm: 175, heightMm: 80, fields, schemaVersion: 6 });
    expect(snapshotSchema.parse(snapshot)).toEqual(snapshot);
  });

  it("does not share its fields with the template", () => {
    const source = template([newField("payee", { id: "p" })]);
    const snapshot = snapshotOf(source);
    source.fields[0]!.zones[0]!.x = 99;
    source.fields.push(newField("line"));
    expect(snapshot.fields).toHaveLength(1);
    expect(snapshot.fields[0]!.zones[0]!.x).toBe(30);
  });

  it.each<[string, (s: Record<string, unknown>) => void]>([
    ["zero width", (s) => (s.widthMm = 0)],
    ["schema version 0", (s) => (s.schemaVersion = 0)],
    ["a field without zones", (s) => ((s.fields as Field[])[0]!.zones = [])],
  ])("snapshotSchema rejects %s", (_name, change) => {
    const snapshot = structuredClone(snapshotOf(template([newField("text", { id: "t" })]))) as Record<string, unknown>;
    change(snapshot);
    expect(snapshotSchema.safeParse(snapshot).success).toBe(false);
  });

  it("snapshotSchema admits duplicate field ids and an empty template id", () => {
    const snapshot = { ...snapshotOf(template([newField("text", { id: "t" }), newField("text", { id: "t" })])), templateId: "" };
    expect(snapshotSchema.safeParse(snapshot).success).toBe(true);
  });
});

describe("resolveWordsSettings", () => {
  it("fills each amount-in-words field's missing currency and style, by its language", () => {
    const own: WordsStyle = { ...enStyle, only: true };
    const snapshot = snapshotOf(
      template([
        words("ar-blank", { lang: "ar" }),
        words("en-blank", { lang: "en" }),
        words("en-own", { lang: "en", words: { currency: "GBP", style: own } }),
        newField("amount_number", { id: "n" }),
      ]),
    );
    const resolved = resolveWordsSettings(snapshot, settings);
    expect(resolved.fields.map((field) => field.words)).toEqual([
      { currency: "SAR", style: arStyle },
      { currency: "SAR", style: enStyle },
      { currency: "GBP", style: own },
      undefined,
    ]);
    expect(resolved.fields[3]).toBe(snapshot.fields[3]);
    // The input snapshot is left as it was.
    expect(snapshot.fields[0]!.words).toEqual({ currency: null, style: null });
  });

  it("freezes a copy of the settings' style, so later changes of the settings do not reach it", () => {
    const live: WordsSettings = structuredClone(settings);
    const resolved = resolveWordsSettings(snapshotOf(template([words("w")])), live);
    live.wordsStyle.ar.only = false;
    expect(resolved.fields[0]!.words!.style!.only).toBe(true);
  });

  it("fills a field whose words record is absent", () => {
    const field = words("w", { words: undefined, lang: "en" });
    const resolved = resolveWordsSettings(snapshotOf(template([field])), settings);
    expect(resolved.fields[0]!.words).toEqual({ currency: "SAR", style: enStyle });
  });
});

describe("chequeCurrency", () => {
  it.each<[string, Field[], string]>([
    ["no amount-in-words field", [newField("amount_number")], "SAR"],
    ["one field in USD", [words("a", { words: { currency: "USD", style: null } })], "USD"],
    [
      "a hidden USD field before a visible one without currency",
      [words("a", { hidden: true, words: { currency: "USD", style: null } }), words("b")],
      "SAR",
    ],
    [
      "only hidden fields: the first one counts",
      [words("a", { hidden: true, words: { currency: "AED", style: null } }), words("b", { hidden: true, words: { currency: "EUR", style: null } })],
      "AED",
    ],
    ["the first visible field wins", [words("a", { words: { currency: "EGP", style: null } }), words("b", { words: { currency: "USD", style: null } })], "EGP"],
  ])("%s", (_name, fields, expected) => {
    expect(chequeCurrency(fields, settings)).toBe(expected);
  });
});

describe("amountProblem", () => {
  it.each<[string, string | null]>([
    ["999999999999.99", null],
    ["1000000000000", "tooLarge"],
    ["1000000000000.00", "tooLarge"],
    ["999999999999.995", "tooLarge"],
    ["25000000000000", "tooLarge"],
    ["-0.01", "negative"],
    ["-1000000000000", "negative"],
    ["-1000000000000.00", "negative"],
    ["0.00", null],
    ["-0.00", null],
    ["0", null],
    ["1250.50", null],
    ["", null],
    ["abc", null],
    ["1,000,000,000,000", null],
  ])("%j → %s", (amount, expected) => {
    expect(amountProblem(amount)).toBe(expected);
  });
});

describe("cheque statuses", () => {
  it("has a history text for every stored status", () => {
    expect(chequeStatuses.map((status) => chequeStatusLabels[status])).toEqual([
      "Not printed",
      "Printed",
      "Reprinted",
      "Exported PDF",
      "Void",
    ]);
  });
});
