import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import type { Template } from "@/app/model/template";
import { fieldOfEveryType, sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { templateToTransfer } from "./convert";
import { readTemplatesFile } from "./readFile";
import { IMPORTED_AT, refusalOf, transferFailure, utf8, WRITTEN_AT, writtenFile } from "./testing/files";
import { exportTemplates, writeTemplatesFile } from "./writeFile";

const options = { appVersion: "0.2.2", now: WRITTEN_AT };
const BLOB = "Qm9yaW5nIHRleHQgdGhhdCBpcyBqdXN0IGxvbmcgZW5vdWdoIHRvIGNvdW50IGFz";

/** A template with a field of every type, pictures everywhere, and texts the writer cleans. */
function fullTemplate(): Template {
  const fields = fieldOfEveryType().map((field) => {
    if (field.type === "image") {
      return { ...field, image: { assetId: "sig", opacity: 0.6, tint: "#112233", sourceAssetId: "sig-src", crop: { x: 0, y: 0, w: 1, h: 1 }, cropShape: "circle" as const } };
    }
    if (field.type === "fixed_text") return { ...field, source: { kind: "fixed" as const, value: "Only", valueAr: "فقط" }, keepFont: true as const };
    if (field.type === "date") return { ...field, date: { pattern: "DD-MM-YYYY", legacy: true as const } };
    if (field.type === "amount_words") return { ...field, words: { currency: "EGP" as const, style: { useAnd: true, titleCase: false, only: true, qualifier: false, fraction: "words" as const } } };
    if (field.type === "text") return { ...field, source: { kind: "column" as const, column: "Memo" }, prefix: "Ref: ", boxes: { boxW: 4, gap: 0, count: 2, format: "AB" } };
    return field;
  });
  return sampleTemplate({
    id: "tpl-full",
    name: "Main  account\n2026",
    bankInitials: " NB\u2067 ",
    userImageAssetId: "tile",
    userImageSourceAssetId: "tile-src",
    userImageCrop: { x: 0.1, y: 0.1, w: 0.5, h: 0.5 },
    backgroundAssetId: "scan",
    fields,
  });
}

/** What a template reads back as: its layout, cleaned names, no pictures, new times. */
function asImported(template: Template, id: string): Template {
  return {
    ...template,
    id,
    name: "Main account 2026",
    bankInitials: "NB",
    userImageAssetId: null,
    userImageSourceAssetId: null,
    userImageCrop: null,
    backgroundAssetId: null,
    createdAt: IMPORTED_AT.toISOString(),
    updatedAt: IMPORTED_AT.toISOString(),
    fields: template.fields.map((field) =>
      field.image ? { ...field, image: { ...field.image, assetId: null, sourceAssetId: null, crop: null, cropShape: null } } : field,
    ),
  };
}

/** Every object's members in reverse order. */
function reordered(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(reordered);
  if (value !== null && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).reverse().map(([key, item]) => [key, reordered(item)]));
  }
  return value;
}

describe("a written file", () => {
  it("is pretty-printed, members in order, with a final line feed", async () => {
    const text = await writtenFile();
    expect(text.split("\n").slice(0, 5)).toEqual([
      "{",
      '  "format": "tallyquill-templates",',
      '  "schemaVersion": 6,',
      '  "appVersion": "0.2.2",',
      '  "exportedAt": "2026-03-01T09:15:00.000Z",',
    ]);
    expect(text).toMatch(/\n {2}"checksum": "sha256:[0-9a-f]{64}"\n}\n$/);
    expect(Object.keys(JSON.parse(text).templates[0])).toEqual([
      "name", "bankName", "bankColor", "bankShape", "bankInitials", "languages", "arabicDigits",
      "widthMm", "heightMm", "paperOption", "keepClear", "fields",
    ]);
    expect(text).not.toMatch(/tpl-1|createdAt|assetId/);
  });

  it("reads back as the same layout with a new id, the import time and no pictures", async () => {
    const template = fullTemplate();
    const text = await writeTemplatesFile([template, sampleTemplate()], options);
    const content = await readTemplatesFile(utf8(text), { now: IMPORTED_AT });
    expect(content).toMatchObject({ kind: "tallyquill", appVersion: "0.2.2", exportedAt: "2026-03-01T09:15:00.000Z" });
    const [first, second] = content.templates;
    expect(first!.template.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4/);
    expect(first!.template.id).not.toBe(second!.template.id);
    expect(first!.template).toEqual(asImported(template, first!.template.id));
    expect(first!.imageFieldIds).toEqual(["f8"]);
    expect(first!.template.fields[8]?.image).toMatchObject({ opacity: 0.6, tint: "#112233", assetId: null });
    expect(second!.imageFieldIds).toEqual([]);
  });

  it("still matches its checksum in other spacing and member order, but not with one digit changed", async () => {
    const text = await writtenFile([fullTemplate()]);
    const respaced = JSON.stringify(reordered(JSON.parse(text)), null, "\t").replace('"widthMm": 175,', '"widthMm": 175.0,');
    expect(respaced.indexOf('"checksum"')).toBeLessThan(respaced.indexOf('"format"'));
    const content = await readTemplatesFile(utf8(respaced), { now: IMPORTED_AT });
    expect(content.templates[0]?.template.widthMm).toBe(175);

    const error = await refusalOf(utf8(text.replace('"widthMm": 175', '"widthMm": 176')));
    expect([error.code, error.summary]).toEqual(["damaged", "The checksum does not match: the file was damaged or changed"]);
  });

  it("carries a name of 150 emoji cut to 200 UTF-16 units, no pair split", async () => {
    const name = "😀".repeat(150);
    const text = await writtenFile([sampleTemplate({ name, bankName: `x${name}` })]);
    const [imported] = (await readTemplatesFile(utf8(text), { now: IMPORTED_AT })).templates;
    expect(imported?.template.name).toBe("😀".repeat(100));
    expect(imported?.template.bankName).toBe(`x${"😀".repeat(99)}`);
  });

  it.each<[string, Template[], string, string]>([
    ["no template", [], "nothing_to_export", "There is no template to export"],
    ["201 templates", Array.from({ length: 201 }, () => sampleTemplate()), "too_many", "A file holds at most 200 templates (201 given)"],
  ])("is refused for %s", async (_name, templates, code, summary) => {
    const error = await transferFailure(writeTemplatesFile(templates, options));
    expect([error.code, error.summary]).toEqual([code, summary]);
  });

  it("is refused when it would not import again, with the reader's issues", async () => {
    const error = await transferFailure(writeTemplatesFile([sampleTemplate({ widthMm: 5 })], options));
    expect(error).toMatchObject({
      code: "cannot_export",
      summary: "The file would not import again",
      issues: ["templates[0].widthMm: must be >= 10"],
    });
  });
});

describe("exportTemplates", () => {
  const blobbed = (id: string, name: string) =>
    sampleTemplate({ id, name, fields: [newField("payee", { id: "payee", patch: { prefix: BLOB } })] });

  it("leaves out a template holding a base64 blob, with its path, and writes the rest", async () => {
    const templates = [sampleTemplate({ id: "a", name: "First" }), blobbed("b", "Second\tone"), sampleTemplate({ id: "c", name: "Third" })];
    const result = await exportTemplates(templates, options);
    expect(result.count).toBe(2);
    expect(result.leftOut).toEqual([{ id: "b", name: "Second one", issues: ["templates[1].fields[0].prefix: holds a base64 blob"] }]);
    const names = JSON.parse(result.text).templates.map((template: { name: string }) => template.name);
    expect(names).toEqual(["First", "Third"]);
    expect(result.text).toBe(await writeTemplatesFile([templates[0]!, templates[2]!], options));
  });

  it("is refused when every template is left out", async () => {
    const error = await transferFailure(exportTemplates([blobbed("a", "A"), blobbed("b", "B")], options));
    expect(error).toMatchObject({
      code: "cannot_export",
      summary: "No template could be put in the file",
      issues: ["templates[0].fields[0].prefix: holds a base64 blob", "templates[1].fields[0].prefix: holds a base64 blob"],
    });
    expect(error.leftOut.map((entry) => entry.id)).toEqual(["a", "b"]);
  });

  it.each<[string, Template[], string, string]>([
    ["no template", [], "nothing_to_export", "There is no template to export"],
    ["201 templates", Array.from({ length: 201 }, () => sampleTemplate()), "too_many", "A file holds at most 200 templates (201 given)"],
  ])("is refused for %s", async (_name, templates, code, summary) => {
    const error = await transferFailure(exportTemplates(templates, options));
    expect([error.code, error.summary, error.leftOut]).toEqual([code, summary, []]);
  });
});

describe("templateToTransfer", () => {
  it("writes option records only where the field has them, pictures never", () => {
    const fields = templateToTransfer(fullTemplate()).fields;
    const byType = Object.fromEntries(fields.map((field) => [field.type, field]));
    expect(byType.image?.image).toEqual({ opacity: 0.6, tint: "#112233" });
    expect(byType.text).toMatchObject({ source: { kind: "column", column: "Memo" }, boxes: { format: "AB" } });
    expect(byType.fixed_text).toMatchObject({ source: { kind: "fixed", value: "Only", valueAr: "فقط" }, keepFont: true });
    expect(byType.payee && "keepFont" in byType.payee).toBe(false);
    expect(Object.keys(byType.amount_number ?? {}).slice(-2)).toEqual(["hidden", "number"]);
    expect(byType.date?.date).toEqual({ pattern: "DD-MM-YYYY", legacy: true });
  });
});
