import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { withTemplateLanguage } from "@/app/model/language";
import type { Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { defaultWordsStyles } from "@/app/model/words";
import { createRowSnapshots, rowRunLanguage } from "./rowRun";

/** Every text field in English, so the template can switch as a whole. */
const switchable = (changes: Partial<Template> = {}): Template =>
  withTemplateLanguage(sampleTemplate({ fields: [...sampleTemplate().fields, newField("amount_words", { id: "words" })], ...changes }), "en");
/** Arabic payee beside English figures: a mixed template that cannot switch. */
const mixed = sampleTemplate();

const row = (payee: string, language: "ar" | "en" | null = null) => ({ payee, language });

describe("rowRunLanguage", () => {
  it.each([
    ["a chosen English run", switchable(), "en", row("أحمد", "ar"), "en"],
    ["a chosen Arabic run", mixed, "ar", row("Sara"), "ar"],
    ["a bilingual template with the row's language", switchable(), "template", row("Sara", "ar"), "ar"],
    ["an Arabic payee on a switchable template", switchable(), "template", row("  أحمد علي"), "ar"],
    ["a Latin payee on a switchable template", switchable(), "template", row("Sara"), "en"],
    ["a payee without letters: the interface language", switchable(), "template", row("123"), "ar"],
    ["an Arabic-only template with a row language", switchable({ languages: "ar" }), "template", row("Sara", "en"), "template"],
    ["an English-only template", switchable({ languages: "en" }), "template", row("أحمد"), "template"],
    ["a template with fields of both languages", mixed, "template", row("أحمد"), "template"],
  ] as const)("%s", (_, template, run, r, expected) => {
    expect(rowRunLanguage(template, run, r, "ar")).toBe(expected);
  });

  it("prepares one snapshot per run language, with the words settings frozen and the printed language", () => {
    const words = { defaultCurrency: "SAR" as const, wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } } };
    const snapshotFor = createRowSnapshots(switchable(), "template", "en", words);
    const arabic = snapshotFor(row("أحمد"));
    const english = snapshotFor(row("Sara"));
    expect(arabic.run).toBe("ar");
    expect(arabic.language).toBe("ar");
    expect(arabic.snapshot.fields.every((field) => field.lang === "ar")).toBe(true);
    expect(arabic.snapshot.fields.find((field) => field.id === "words")?.words?.currency).toBe("SAR");
    expect(english).toMatchObject({ run: "en", language: "en" });
    expect(snapshotFor(row("Omar"))).toBe(english);
    expect(createRowSnapshots(mixed, "template", "en", words)(row("Sara"))).toMatchObject({ run: "template", language: "en" });
  });
});
