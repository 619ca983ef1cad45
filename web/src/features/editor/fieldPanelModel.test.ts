import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import type { FieldAlign } from "@/app/model/template";
import type { TextDirection } from "@/app/model/language";
import { assetKindForLabels, followLanguageAlign, separatorSample, type SeparatorChoice } from "./fieldPanelModel";

describe("field panel rules", () => {
  it.each([
    [{ en: "Sign here", ar: "" }, "signature"],
    [{ en: "Manager's SIGNATURE", ar: "" }, "signature"],
    [{ en: "", ar: "توقيع المدير" }, "signature"],
    [{ en: "Company stamp", ar: "ختم" }, "stamp"],
    [{ en: "Image", ar: "صورة" }, "stamp"],
  ] as const)("labels %j store new pictures as %s", (label, kind) => {
    expect(assetKindForLabels(label)).toBe(kind);
  });

  it.each<[FieldAlign, TextDirection, "start" | "end"]>([
    ["center", "ltr", "start"],
    ["center", "rtl", "start"],
    ["left", "ltr", "start"],
    ["right", "ltr", "end"],
    ["right", "rtl", "start"],
    ["left", "rtl", "end"],
    ["end", "rtl", "end"],
  ])("'Follow language' keeps %s text of a %s field where it shows: %s", (align, direction, logical) => {
    expect(followLanguageAlign(align, direction)).toBe(logical);
  });

  it.each<[SeparatorChoice, "en" | "ar", string]>([
    ["auto", "en", "250,000.00"],
    ["western", "ar", "٢٥٠,٠٠٠.٠٠"],
    ["arabic", "ar", "٢٥٠٬٠٠٠٫٠٠"],
    ["space", "en", "250 000.00"],
    ["none", "en", "250000.00"],
  ])("the %s separators sample of an %s amount reads %s", (choice, lang, sample) => {
    const field = newField("amount_number", { lang, patch: { digits: "auto" } });
    expect(separatorSample(field, choice, "arabic")).toBe(sample);
  });
});
