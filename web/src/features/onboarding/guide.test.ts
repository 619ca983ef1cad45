import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import type { Field, Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { PrinterSetup } from "@/app/data/repos";
import { guideHintFor, guideProgress, guideStepDone, type GuideFacts, type GuideStep } from "./guide";

const AT = "2026-03-01T09:00:00.000Z";
const facts = (changes: Partial<GuideFacts> = {}): GuideFacts => ({ templates: [], setups: [], printedCheques: 0, wizardPicture: false, ...changes });
const setup = (testPrintedAt: string | null, correctionsSavedAt: string | null = null): PrinterSetup => ({ printerName: "Q", face: "up", testPrintedAt, correctionsSavedAt });

/** A template with a date, payee, amount in words and amount in figures field, all visible. */
const placed = (changes: Partial<Template> = {}, fields: Field[] = [
  newField("payee", { id: "payee" }),
  newField("amount_words", { id: "words" }),
  newField("amount_number", { id: "amount" }),
  newField("date", { id: "date" }),
]) => sampleTemplate({ fields, ...changes });
const hide = (template: Template, id: string) => ({ ...template, fields: template.fields.map((field) => (field.id === id ? { ...field, hidden: true } : field)) });
const withDate = (date: Field) => placed({}, [...placed().fields.filter((field) => field.id !== "date"), date]);

const done = (f: GuideFacts) => guideProgress(f).filter((item) => item.done).map((item) => item.id);
const active = (f: GuideFacts) => guideProgress(f).find((item) => item.active)?.id ?? null;

describe("guideStepDone and guideProgress", () => {
  it.each<[string, GuideFacts, GuideStep[], GuideStep | null]>([
    ["nothing yet", facts(), [], "blank"],
    ["the wizard holds a picture", facts({ wizardPicture: true }), ["blank"], "corners"],
    ["a template without amount in words: fields open, languages done", facts({ templates: [sampleTemplate()] }), ["blank", "corners", "size", "languages"], "fields"],
    ["the four fields placed: languages are next", facts({ templates: [placed()] }), ["blank", "corners", "size", "fields", "languages"], "test"],
    ["a hidden payee undoes the fields step", facts({ templates: [hide(placed(), "payee")] }), ["blank", "corners", "size", "languages"], "fields"],
    ["date boxes count as the date", facts({ templates: [withDate(newField("date_boxes", { id: "date" }))] }), ["blank", "corners", "size", "fields", "languages"], "test"],
    ["a test printed", facts({ setups: [setup(AT)] }), ["test"], "blank"],
    ["corrections without a test do not count", facts({ setups: [setup(null, AT)] }), [], "blank"],
    ["test and corrections", facts({ setups: [setup(null), setup(AT, AT)] }), ["test", "adjust"], "blank"],
    ["a printed cheque", facts({ printedCheques: 1 }), ["print"], "blank"],
  ])("%s", (_name, f, expectedDone, expectedActive) => {
    expect(done(f)).toEqual(expectedDone);
    expect(active(f)).toBe(expectedActive);
  });

  it("has no active step once everything is done", () => {
    const all = facts({ templates: [placed()], setups: [setup(AT, AT)], printedCheques: 3 });
    expect(guideProgress(all).every((item) => item.done && !item.active)).toBe(true);
  });

  it.each<[string, Template, boolean]>([
    ["a valid date pattern", placed(), true],
    ["a date field whose pattern is not a date pattern", withDate(newField("date", { id: "date", patch: { date: { pattern: "hello" } } })), false],
    ["date boxes whose format is not a date pattern", withDate(newField("date_boxes", { id: "date", patch: { boxes: { boxW: 4, gap: 0, count: 4, format: "XXXX" } } })), false],
    ["its only date field hidden", hide(placed(), "date"), false],
    ["a field with a language that is neither", placed({}, [...placed().fields, { ...newField("text", { id: "odd" }), lang: "fr" as never }]), false],
  ])("the languages step with %s", (_name, template, expected) => {
    expect(guideStepDone("languages", facts({ templates: [template] }))).toBe(expected);
  });
});

describe("guideHintFor", () => {
  const older = placed({ id: "old", createdAt: "2026-01-01T00:00:00.000Z" });
  const newer = placed({ id: "new", createdAt: "2026-02-01T00:00:00.000Z" });
  const two = facts({ templates: [newer, older] });
  const fallback = { copy: "blank", path: "/", anchors: ['[data-tour="new"]'], placement: "bottom" };

  it.each<[GuideStep, GuideFacts, string | null, object]>([
    ["blank", two, null, { step: "blank", ...fallback }],
    ["corners", facts(), null, { copy: "corners", path: "/templates/new", anchors: ['[data-tour="corners"]', '[data-tour="corners-check"]'], placement: "top", lead: { copy: "blank", anchors: ['[data-tour="wizard-steps"]'], placement: "bottom" } }],
    ["size", facts(), null, { path: "/templates/new", anchors: ['[data-tour="size"]'], placement: "end", lead: { anchors: ['[data-tour="wizard-steps"]'] } }],
    ["fields", facts(), null, { step: "fields", ...fallback }],
    ["fields", two, null, { copy: "fields", path: "/templates/new", anchors: ['[data-tour="palette"]'], placement: "end" }],
    ["languages", facts(), null, fallback],
    ["languages", two, null, { path: "/templates/new", anchors: ['[data-panel-section="what"]'], placement: "start", focus: { templateId: "new", fieldId: "date" } }],
    ["test", facts(), null, { path: "/settings?section=printers", anchors: ['[data-tour="alignment-test"]'], placement: "end", reveal: "[data-feeding-guide]" }],
    ["adjust", facts(), null, { path: "/settings?section=printers", anchors: ['[data-tour="nudge"]'], placement: "top" }],
    ["print", two, null, { copy: "print", path: "/fill/new", anchors: ['[data-tour="print"]'], placement: "bottom" }],
    ["print", two, "old", { path: "/fill/old" }],
    ["print", two, "deleted", { path: "/fill/new" }],
    ["print", facts(), "old", fallback],
  ])("%s", (step, f, last, expected) => {
    expect(guideHintFor(step, f, last)).toMatchObject(expected);
  });

  it("points the languages step at the first visible text field, else at the template's languages", () => {
    const hiddenDate = newField("date", { id: "date", patch: { hidden: true } });
    const withHiddenDate = placed({}, [newField("image", { id: "logo" }), newField("payee", { id: "payee" }), hiddenDate]);
    // A date field counts even when hidden.
    expect(guideHintFor("languages", facts({ templates: [withHiddenDate] }), null).focus).toEqual({ templateId: "tpl-1", fieldId: "date" });
    const noDate = placed({}, [newField("image", { id: "logo" }), newField("payee", { id: "payee", patch: { hidden: true } }), newField("amount_words", { id: "words" })]);
    expect(guideHintFor("languages", facts({ templates: [noDate] }), null).focus).toEqual({ templateId: "tpl-1", fieldId: "words" });
    const textless = placed({}, [newField("image", { id: "logo" }), newField("line", { id: "rule" })]);
    const hint = guideHintFor("languages", facts({ templates: [textless] }), null);
    expect(hint).toMatchObject({ anchors: ["[data-field-languages]"], placement: "start" });
    expect(hint.focus).toBeUndefined();
  });
});
