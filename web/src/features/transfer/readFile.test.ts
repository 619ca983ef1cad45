import { describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { templateV1 } from "@/app/model/testdata/oldTemplates";
import { readTemplatesFile, nestingDepth } from "./readFile";
import { IMPORTED_AT, refusalOf, summed, utf8, writtenFile, writtenObject } from "./testing/files";
import type { TransferErrorCode } from "./transferError";

const FORMAT = '"format":"tallyquill-templates"';
const nested = (levels: number) => "[".repeat(levels) + "]".repeat(levels);
const concat = (...parts: Uint8Array[]) => Uint8Array.from(parts.flatMap((part) => [...part]));

interface Refusal {
  name: string;
  bytes: () => Promise<Uint8Array>;
  code: TransferErrorCode;
  summary: string;
  issues?: string[];
}

/** A written file with one template changed by `change` and summed again. */
async function changed(change: (template: Record<string, any>) => void): Promise<Uint8Array> {
  const file = await writtenObject();
  change(file.templates[0]);
  return utf8(await summed(file));
}

const hostile: Refusal[] = [
  {
    name: "one byte over 10 MiB",
    bytes: async () => new Uint8Array(10_485_761).fill(0x20),
    code: "too_big",
    summary: "The file is larger than 10485760 bytes",
  },
  {
    name: "invalid UTF-8 that names the format",
    bytes: async () => concat(utf8(`{${FORMAT},"x":"`), Uint8Array.of(0xc3, 0x28), utf8('"}')),
    code: "damaged",
    summary: "The templates file is damaged (it is not UTF-8 text)",
  },
  {
    name: "invalid UTF-8 that does not",
    bytes: async () => Uint8Array.of(0xff, 0xfe, 0x7b, 0x7d),
    code: "not_a_templates_file",
    summary: "The file is not a tallyquill-templates file (it is not UTF-8 text)",
  },
  {
    name: "two byte-order marks",
    bytes: async () => utf8(`\ufeff\ufeff${await writtenFile()}`),
    code: "damaged",
    summary: "The templates file is damaged (it is not valid JSON)",
  },
  {
    name: "an empty file",
    bytes: async () => new Uint8Array(0),
    code: "not_a_templates_file",
    summary: "The file is not a tallyquill-templates file (it is not valid JSON)",
  },
  {
    name: "a file cut short after the format name",
    bytes: async () => utf8(`{${FORMAT},`),
    code: "damaged",
    summary: "The templates file is damaged (it is not valid JSON)",
  },
  {
    name: "300 nested arrays",
    bytes: async () => utf8(`{${FORMAT},"x":${nested(300)}}`),
    code: "damaged",
    summary: "The templates file is damaged (it nests deeper than 256 levels)",
  },
  {
    name: "300 nested arrays after a string ending in an escaped backslash",
    bytes: async () => utf8(`{"s":"a\\\\","x":${nested(300)}}`),
    code: "not_a_templates_file",
    summary: "The file is not a tallyquill-templates file (it nests deeper than 256 levels)",
  },
  {
    name: "17 levels",
    bytes: async () => utf8(`{${FORMAT},"x":${nested(16)}}`),
    code: "damaged",
    summary: "The templates file is not valid",
    issues: ["file: nests deeper than 16 levels"],
  },
  {
    name: "a JSON list",
    bytes: async () => utf8(`[${FORMAT.replace(":", ",")}]`),
    code: "not_a_templates_file",
    summary: "The file is not a tallyquill-templates file",
  },
  {
    name: "another format",
    bytes: async () => utf8('{"format":"tallyquill-templates-2","templates":[]}'),
    code: "not_a_templates_file",
    summary: "The file is not a tallyquill-templates file",
  },
  {
    name: "schema 7 with a wrong checksum, nested too deep and holding a data URL",
    bytes: async () => utf8(`{${FORMAT},"schemaVersion":7,"checksum":"sha256:0","x":${nested(20)},"y":"data:,x"}`),
    code: "newer_version",
    summary: "The file uses template schema 7; this app reads up to 6",
  },
  {
    name: "an older file of format version 2",
    bytes: async () => utf8('{"format":"tallyquill-template","formatVersion":2,"template":{}}'),
    code: "newer_version",
    summary: "The template file format 2 was made by a newer version of the app",
  },
  {
    name: "an older file holding schema 7",
    bytes: async () => utf8(JSON.stringify({ format: "tallyquill-template", formatVersion: 1, template: { ...templateV1, schemaVersion: 7 } })),
    code: "newer_version",
    summary: "The template uses schema 7; this app reads up to 6",
  },
  {
    name: "201 templates",
    bytes: async () => {
      const file = await writtenObject();
      file.templates = Array.from({ length: 201 }, () => file.templates[0]);
      return utf8(JSON.stringify(file));
    },
    code: "too_many",
    summary: "The file holds 201 templates (at most 200)",
  },
  {
    name: "a wrong checksum",
    bytes: async () => utf8((await writtenFile()).replace(/"checksum": "sha256:[0-9a-f]/, '"checksum": "sha256:x')),
    code: "damaged",
    summary: "The checksum does not match: the file was damaged or changed",
    issues: ["checksum: does not match the contents"],
  },
  {
    name: "no checksum",
    bytes: async () => {
      const { checksum: _checksum, ...rest } = await writtenObject();
      return utf8(JSON.stringify(rest));
    },
    code: "damaged",
    summary: "The checksum does not match: the file was damaged or changed",
    issues: ["checksum: does not match the contents"],
  },
  {
    name: "an unknown member, and a zone below the smallest size",
    bytes: () =>
      changed((template) => {
        template.fields[0].note = "extra";
        template.fields[1].zones[0].w = 0.05;
      }),
    code: "damaged",
    summary: "The templates file is not valid",
    issues: ["templates[0].fields[0].note: is an unknown member", "templates[0].fields[1].zones[0].w: must be >= 0.1"],
  },
  {
    name: "a field id with a control character and a date pattern without a year",
    bytes: () =>
      changed((template) => {
        template.fields[0].id = "pay\u0007ee";
        template.fields[2].date.pattern = "DD/MM";
      }),
    code: "damaged",
    summary: "The templates file is not valid",
    issues: [
      "templates[0].fields[0].id: has a control character",
      "templates[0].fields[2].date.pattern: must be a date pattern (a day, a month and a year)",
    ],
  },
  {
    name: "encoded data in texts",
    bytes: () =>
      changed((template) => {
        const fields = template.fields;
        fields[0].prefix = "logo data:image/png;base64,AAAA";
        fields[0].suffix = "DATA: image/svg+xml;utf8,<x>";
        fields[1].prefix = "<SVG\nxmlns='http://www.w3.org/2000/svg'>";
        fields[1].suffix = `x ${"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJ"}`;
        fields[2].prefix = "Qm9yaW5nIHRleHQgdGhhdCBpcyBqdXN0IGxvbmcgZW5vdWdoIHRvIGNvdW50IGFz";
        fields[2].suffix = "x".repeat(1001);
        template.bankName = "<svgs> and metadata:, stay";
      }),
    code: "damaged",
    summary: "The templates file holds something a template never does",
    issues: [
      "templates[0].fields[0].prefix: holds a data: URL",
      "templates[0].fields[0].suffix: holds a data: URL",
      "templates[0].fields[1].prefix: holds an embedded image",
      "templates[0].fields[1].suffix: holds an embedded image",
      "templates[0].fields[2].prefix: holds a base64 blob",
      "templates[0].fields[2].suffix: is longer than 1000 characters",
    ],
  },
  {
    name: "a __proto__ member and a 65-character member name",
    bytes: async () => {
      const text = await summed(await writtenObject());
      return utf8(text.replace('"name":', `"__proto__":{"x":1},"${"k".repeat(65)}":1,"name":`));
    },
    code: "damaged",
    summary: "The templates file holds something a template never does",
    issues: ["templates[0].__proto__: a forbidden key", `templates[0].${"k".repeat(40)}: a key longer than 64 characters`],
  },
  {
    name: "duplicate field ids",
    bytes: () =>
      changed((template) => {
        template.fields[0].id = "x";
        template.fields[1].id = "x";
      }),
    code: "damaged",
    summary: "Template is not valid",
    issues: ['templates[0].fields[1].id: duplicate of fields[0].id "x"'],
  },
  {
    name: "a name of control characters only",
    bytes: () =>
      changed((template) => {
        template.name = "\u0001\u2066 \u2069";
      }),
    code: "damaged",
    summary: "A template has no name",
    issues: ["templates[0].name: is empty once control characters are removed"],
  },
  {
    name: "an older file with an unknown member",
    bytes: async () => utf8(JSON.stringify({ format: "tallyquill-template", formatVersion: 1, template: templateV1, note: 1 })),
    code: "damaged",
    summary: "The template file is not valid",
    issues: ["note: is an unknown member"],
  },
  {
    name: "an older file whose template breaks the file's limits",
    bytes: async () =>
      utf8(JSON.stringify({ format: "tallyquill-template", formatVersion: 1, template: { ...templateV1, widthMm: 5 } })),
    code: "damaged",
    summary: "The template file is not valid",
    issues: ["template.widthMm: must be >= 10"],
  },
];

describe("readTemplatesFile refuses", () => {
  it.each(hostile)("$name", async ({ bytes, code, summary, issues }) => {
    const error = await refusalOf(await bytes());
    expect(error.code).toBe(code);
    expect(error.summary).toBe(summary);
    if (issues) expect(error.issues).toEqual(issues);
    expect(error.leftOut).toEqual([]);
  });

  it("lists at most 10 issues in its message", async () => {
    const error = await refusalOf(
      await changed((template) => {
        template.fields.forEach((field: Record<string, unknown>, i: number) => (field.extra = i));
        template.keepClear = Array.from({ length: 9 }, () => ({ x: 0, y: 0, w: 0, h: 0 }));
      }),
    );
    expect(error.issues.length).toBeGreaterThan(10);
    expect(error.message.split("\n")).toHaveLength(11);
    expect(error.message.startsWith("The templates file is not valid\n- templates[0].")).toBe(true);
  });
});

describe("readTemplatesFile reads", () => {
  it("a file with one byte-order mark", async () => {
    const content = await readTemplatesFile(utf8(`\ufeff${await writtenFile()}`), { now: IMPORTED_AT });
    expect(content.templates.map(({ template }) => template.name)).toEqual(["Main account"]);
  });

  it("the last of a repeated member", async () => {
    const text = (await writtenFile()).replace('"name": "Main account"', '"name": "Ignored", "name": "Main account"');
    const content = await readTemplatesFile(utf8(text), { now: IMPORTED_AT });
    expect(content.templates[0]?.template.name).toBe("Main account");
  });

  it("an older file: upgraded, new id, no pictures, kind cheque", async () => {
    const file = { format: "tallyquill-template", formatVersion: 1, exportedAt: "2024-03-01", template: templateV1 };
    const content = await readTemplatesFile(utf8(JSON.stringify(file)), { now: IMPORTED_AT });
    expect(content).toMatchObject({ kind: "cheque", appVersion: null, exportedAt: "2024-03-01" });
    const [imported] = content.templates;
    expect(imported?.imageFieldIds).toEqual(["stamp_1"]);
    const template = imported!.template;
    expect(template.id).not.toMatch(/^(imported|tpl-v1)$/);
    expect(template).toMatchObject({
      name: "Current account",
      schemaVersion: 6,
      userImageAssetId: null,
      createdAt: IMPORTED_AT.toISOString(),
      updatedAt: IMPORTED_AT.toISOString(),
    });
    expect(template.fields.find((field) => field.id === "stamp_1")?.image).toEqual({
      assetId: null, opacity: 1, tint: null, sourceAssetId: null, crop: null, cropShape: null,
    });
  });

  it("an older file without a time", async () => {
    const file = { format: "tallyquill-template", formatVersion: 1, template: sampleTemplate() };
    const content = await readTemplatesFile(utf8(JSON.stringify(file)), { now: IMPORTED_AT });
    expect(content.exportedAt).toBeNull();
  });
});

describe("nestingDepth", () => {
  it.each<[string, number]>([
    ["{}", 1],
    ['{"a":[[1],{"b":[]}]}', 4],
    ['["[[[", "\\"[[", "\\\\", [2]]', 2],
    ['"]]]" [', 1],
  ])("%s nests %i deep", (text, depth) => {
    expect(nestingDepth(text)).toBe(depth);
  });
});
