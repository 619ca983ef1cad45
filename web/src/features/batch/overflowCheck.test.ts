import { describe, expect, it, vi } from "vitest";
import { emptyChequeValues, resolveWordsSettings, snapshotOf, type ChequeValues, type WordsSettings } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import { withTemplateLanguage } from "@/app/model/language";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { defaultWordsStyles } from "@/app/model/words";
import { renderCheque } from "@/app/render";
import { createOverflowCheck } from "./overflowCheck";

const words: WordsSettings = { defaultCurrency: "EGP", wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } } };
const template = withTemplateLanguage(
  sampleTemplate({
    fields: [
      ...sampleTemplate().fields,
      newField("amount_words", { id: "words", zones: [{ x: 20, y: 34, w: 140, h: 7 }] }),
      newField("crossing", { id: "cross" }),
      newField("text", { id: "memo" }),
      { ...newField("text", { id: "instalment" }), source: { kind: "formula", expr: "{n} of {N} · {payee}" } },
    ],
  }),
  "en",
);
const snapshot = resolveWordsSettings(snapshotOf(template), words);
/** Without the formula, every field's text is made from one value. */
const plain = { ...snapshot, fields: snapshot.fields.filter((field) => field.id !== "instalment") };

const values = (payee: string, amount: string, memo = "", instalment: ChequeValues["instalment"] = null): ChequeValues => ({
  ...emptyChequeValues(),
  payee,
  amount,
  date: "2026-05-15",
  fields: { memo },
  instalment,
});

describe("the overflow check kept per printed value", () => {
  it("answers what the render answers, for ordinary, overflowing and hostile cheques, first seen or again", () => {
    const measure = (text: string, font: { sizePt: number }) => text.length * font.sizePt * 0.2;
    const context = { ...words, measure };
    const check = createOverflowCheck(context);
    const cases: ChequeValues[] = [
      values("Sara", "100.00"),
      values("Sara", "250000.50", "", { n: 3, total: 12 }),
      values("x".repeat(400), "100.00"),
      values("Omar", "999999999999.99"),
      values("Omar", "1000000000000.00"),
      values("Mona", "", "x".repeat(300)),
      // Fields that each fit under a fresh budget but together come near its limits, and fields
      // whose own fitting runs out of it.
      values("word ".repeat(150), "123456789.12", "memo ".repeat(150)),
      values("word ".repeat(200), "1.00", "memo ".repeat(200)),
      values("word ".repeat(3000), "1.00", "memo ".repeat(3000)),
      values("word ".repeat(50_000), "1.00"),
    ];
    for (const each of [plain, snapshot]) {
      const rendered = cases.map((one) => renderCheque(each, one, context).fields.some((field) => field.overflow));
      expect(rendered).toContain(true);
      expect(rendered).toContain(false);
      // Twice over, so the second pass answers from what the first one kept.
      expect([...cases, ...cases].map((one) => check(each, one))).toEqual([...rendered, ...rendered]);
    }
  });

  it("measures a value once however many rows print it", () => {
    const measure = vi.fn((text: string, font: { sizePt: number }) => text.length * font.sizePt * 0.2);
    const check = createOverflowCheck({ ...words, measure });
    const rows = Array.from({ length: 300 }, (_, i) => values(["Sara", "Omar", "Mona"][i % 3]!, `${(i % 5) + 1}00.00`));
    rows.slice(0, 15).forEach((row) => check(plain, row));
    const calls = measure.mock.calls.length;
    expect(rows.map((row) => check(plain, row))).not.toContain(true);
    expect(measure.mock.calls.length).toBe(calls);
  });
});
