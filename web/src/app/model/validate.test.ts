import { describe, expect, it } from "vitest";
import { newField } from "./fields";
import type { Template } from "./template";
import { sampleTemplate } from "./testdata/sampleTemplate";
import { formatIssuePath, TemplateError, validateTemplate } from "./validate";

const template = (): Template => sampleTemplate({ id: "tpl", name: "Current", fields: [newField("payee", { id: "payee_1" })] });

type Data = Record<string, unknown>;
const field0 = (t: Data) => (t.fields as Data[])[0]!;

/** One change to a valid template, and the one issue it must give. */
const cases: [string, (t: Data) => void, string][] = [
  ["absent value", (t) => delete t.name, "name: is required"],
  ["absent choice", (t) => delete t.languages, "languages: is required"],
  ["wrong type", (t) => (t.widthMm = "wide"), "widthMm: must be a number"],
  ["wrong type before a vowel", (t) => (t.fields = {}), "fields: must be an array"],
  ["object expected", (t) => (field0(t).font = "Arial"), "fields[0].font: must be an object"],
  ["boolean expected", (t) => (field0(t).locked = "no"), "fields[0].locked: must be a boolean"],
  ["string expected, null given", (t) => (t.name = null), "name: must be a string"],
  ["fraction where a whole number is expected", (t) => (field0(t).font = { ...(field0(t).font as Data), weight: 400.5 }), "fields[0].font.weight: must be a whole number"],
  ["text where a whole number is expected", (t) => (t.schemaVersion = "6"), "schemaVersion: must be a whole number"],
  ["empty text", (t) => (t.name = ""), "name: must not be empty"],
  ["empty list", (t) => (field0(t).zones = []), "fields[0].zones: must have at least 1 item"],
  ["inclusive minimum", (t) => (field0(t).font = { ...(field0(t).font as Data), weight: 99 }), "fields[0].font.weight: must be >= 100"],
  ["exclusive minimum", (t) => (t.heightMm = 0), "heightMm: must be > 0"],
  ["inclusive maximum", (t) => (field0(t).fit = { ...(field0(t).fit as Data), condenseTo: 1.01 }), "fields[0].fit.condenseTo: must be <= 1"],
  ["text too long", (t) => (t.bankInitials = "ABCDEF"), "bankInitials: must have at most 5 characters"],
  ["value not allowed", (t) => (t.languages = "fr"), "languages: must be one of both | ar | en"],
  ["colour", (t) => (t.bankColor = "blue"), "bankColor: must be a colour like #1a2b3c"],
  ["no variant matches", (t) => (field0(t).source = { kind: "spreadsheet" }), "fields[0].source.kind: must be one of input | column | fixed | formula"],
  ["date pattern", (t) => (field0(t).date = { pattern: "dd/mm/yyyy" }), "fields[0].date.pattern: must be a date pattern: a day (D), a month (M) and a year (Y), with only the parts D, DD, M, MM, MMM, MMMM, YY and YYYY"],
  ["missing option record", (t) => (field0(t).type = "crossing"), 'fields[0].crossing: crossing needs "crossing"'],
];

describe("validation messages", () => {
  it.each(cases)("%s", (_, change, issue) => {
    const data = JSON.parse(JSON.stringify(template())) as Data;
    change(data);
    expect(validateTemplate(data, 6)).toEqual({ ok: false, issues: [issue] });
  });

  it("boxes whose count differs from the format's length", () => {
    const data = template();
    data.fields = [newField("date_boxes", { id: "b", patch: { boxes: { boxW: 5, gap: 1, count: 8, format: "DD/MM/YYYY" } } })];
    expect(validateTemplate(data, 6)).toEqual({ ok: false, issues: ["fields[0].boxes.count: count must equal format length"] });
  });

  it("checks the version and unique ids on the validated copy", () => {
    expect(validateTemplate({ ...template(), schemaVersion: 7 }, 6)).toEqual({
      ok: false,
      issues: ["schemaVersion: 7 is newer than this app supports (6)"],
    });
    expect(validateTemplate({ ...template(), schemaVersion: 5 }, 6)).toEqual({
      ok: false,
      issues: ["schemaVersion: 5 is older than 6; upgrade the template first"],
    });
    const t = template();
    t.fields = [newField("text", { id: "a" }), newField("text", { id: "b" }), newField("text", { id: "a" })];
    expect(validateTemplate(t, 6)).toEqual({ ok: false, issues: ['fields[2].id: duplicate of fields[0].id "a"'] });
  });

  it("drops unknown keys from the validated copy", () => {
    const result = validateTemplate({ ...template(), extra: 1 }, 6);
    expect(result.ok && Object.hasOwn(result.template, "extra")).toBe(false);
  });
});

describe("issue paths and the error record", () => {
  it.each([
    [[], "template"],
    [["bankColor"], "bankColor"],
    [["fields", 2, "zones"], "fields[2].zones"],
    [["fields", 0, "boxes", "count"], "fields[0].boxes.count"],
    [[0, "x"], "[0].x"],
  ])("%j → %s", (path, text) => {
    expect(formatIssuePath(path)).toBe(text);
  });

  it("lists the issues under the summary", () => {
    const error = new TemplateError("invalid", "Template is not valid", ["a: x", "b: y"]);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe("TemplateError");
    expect(error.message).toBe("Template is not valid\n- a: x\n- b: y");
    expect(new TemplateError("newer_version", "Too new").message).toBe("Too new");
  });
});
