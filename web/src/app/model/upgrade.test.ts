import { describe, expect, it } from "vitest";
import { snapshotOf } from "./cheque";
import { newField } from "./fields";
import type { Template } from "./template";
import { templateV1, templateV2, templateV3, templateV4, templateV5 } from "./testdata/oldTemplates";
import { sampleTemplate } from "./testdata/sampleTemplate";
import { completeField, majorityLanguage, readSnapshot, templateMigrations, upgradeTemplate, type TemplateMigration } from "./upgrade";
import { TemplateError, validateTemplate } from "./validate";

const current = (): Template =>
  sampleTemplate({
    id: "tpl-6",
    name: "Current",
    keepClear: [],
    fields: [newField("payee", { id: "payee_1" }), newField("amount_words", { id: "words_1" })],
  });

/** Clones a value through JSON, as data read from a file or a row arrives. */
const json = <T>(value: T): Record<string, unknown> => JSON.parse(JSON.stringify(value)) as Record<string, unknown>;

function refusal(run: () => unknown): TemplateError {
  try {
    run();
  } catch (error) {
    expect(error).toBeInstanceOf(TemplateError);
    return error as TemplateError;
  }
  throw new Error("expected a TemplateError");
}

describe("upgradeTemplate: versions", () => {
  it("reads data without a version as version 1 and runs all five steps", () => {
    const ran: number[] = [];
    const counting = new Map<number, TemplateMigration>(
      [...templateMigrations].map(([v, step]) => [v, (data) => (ran.push(v), step(data))]),
    );
    const data = json(current());
    delete data.schemaVersion;
    expect(upgradeTemplate(data, { migrations: counting }).schemaVersion).toBe(6);
    expect(ran).toEqual([1, 2, 3, 4, 5]);
  });

  it.each([
    [7, "newer_version", "Template schema version 7 was made by a newer version of the app (this one reads up to 6)", []],
    [1.5, "invalid", "Template has an unreadable schema version", ["schemaVersion: must be a whole number"]],
    ["6", "invalid", "Template has an unreadable schema version", ["schemaVersion: must be a whole number"]],
    [-1, "invalid", "Template has an unreadable schema version", ["schemaVersion: must be a whole number"]],
    [0, "invalid", "No migration from template schema version 0", []],
  ])("version %j is refused (%s)", (version, code, summary, issues) => {
    const error = refusal(() => upgradeTemplate({ ...json(current()), schemaVersion: version }));
    expect(error).toMatchObject({ name: "TemplateError", code, summary, issues });
  });

  it.each([
    ["a list", [], "Template data is not an object", ["template: must be an object"]],
    ["null", null, "Template data is not an object", ["template: must be an object"]],
    ["a date inside", { ...current(), createdAt: new Date() }, "Template data is not plain data (it cannot be copied)", ["template: must contain only plain JSON values"]],
  ])("refuses %s as data", (_, raw, summary, issues) => {
    expect(refusal(() => upgradeTemplate(raw))).toMatchObject({ code: "invalid", summary, issues });
  });

  it("reports a step that fails or returns no object", () => {
    const throwing = new Map<number, TemplateMigration>([[5, () => { throw new Error("bad field"); }]]);
    expect(refusal(() => upgradeTemplate({ ...json(current()), schemaVersion: 5 }, { migrations: throwing })).message).toBe(
      "Migration from template schema version 5 failed: bad field",
    );
    const empty = new Map<number, TemplateMigration>([[5, () => [1]]]);
    expect(refusal(() => upgradeTemplate({ ...json(current()), schemaVersion: 5 }, { migrations: empty })).message).toBe(
      "Migration from schema version 5 did not return an object",
    );
  });
});

describe("upgradeTemplate: completion and validation", () => {
  it("gives a version-6 field without fit its type's default fit", () => {
    const data = json(current());
    const fields = data.fields as Record<string, unknown>[];
    delete fields[1]!.fit;
    fields[0]!.fit = { shrink: false };
    const template = upgradeTemplate(data);
    expect(template.fields[1]!.fit).toEqual(newField("amount_words").fit);
    expect(template.fields[0]!.fit).toEqual({ ...newField("payee").fit, shrink: false });
  });

  it("refuses a field without zones", () => {
    const data = json(current());
    delete (data.fields as Record<string, unknown>[])[0]!.zones;
    const error = refusal(() => upgradeTemplate(data));
    expect(error.summary).toBe("Template is not valid");
    expect(error.issues).toEqual(["fields[0].zones: is required"]);
    expect(error.message).toBe("Template is not valid\n- fields[0].zones: is required");
  });

  it("reports the second of two fields sharing an id against the first", () => {
    const data = json(current());
    (data.fields as Record<string, unknown>[])[1]!.id = "payee_1";
    expect(refusal(() => upgradeTemplate(data)).issues).toEqual(['fields[1].id: duplicate of fields[0].id "payee_1"']);
  });

  it("turns a version-3 crossing at 30 degrees into a 28 × 4.8 mm zone rotated to 330 around the old centre", () => {
    const template = upgradeTemplate(json(templateV3));
    const crossing = template.fields.find((field) => field.type === "crossing")!;
    expect(crossing.rotation).toBe(330);
    expect(crossing.zones[0]).toEqual({ x: 21, y: 12.6, w: 28, h: 4.8 });
    expect(crossing.crossing).toEqual({ thickness: 0.4, text: "A/C Payee" });
  });

  it("fills the default keep-clear strip when a template has none", () => {
    const data = json(current());
    delete data.keepClear;
    expect(upgradeTemplate(data).keepClear).toEqual([{ x: 0, y: 64, w: 175, h: 16 }]);
  });
});

describe("templates of every older version", () => {
  it.each([
    ["1", templateV1],
    ["2", templateV2],
    ["3", templateV3],
    ["4", templateV4],
    ["5", templateV5],
  ])("version %s upgrades to a valid version 6", (_, old) => {
    const template = upgradeTemplate(json(old));
    expect(template.schemaVersion).toBe(6);
    expect(validateTemplate(template, 6)).toEqual({ ok: true, template });
  });

  it("version 1: tile source, image crop keys, languages per field, converted date", () => {
    const t = upgradeTemplate(json(templateV1));
    expect(t).toMatchObject({ userImageSourceAssetId: "tile-1", userImageCrop: null, bankShape: "square", bankInitials: null });
    expect(t.keepClear).toEqual([{ x: 0, y: 64, w: 175, h: 16 }]);
    const [payee, amount, words, date, stamp] = t.fields;
    expect(stamp!.image).toMatchObject({ sourceAssetId: "stamp-1", crop: null, cropShape: null });
    // Printing in both languages, the amount in words decides: every field becomes Arabic.
    expect(t.languages).toBe("both");
    expect(t.fields.map((field) => field.lang)).toEqual(["ar", "ar", "ar", "ar", "ar"]);
    expect(amount).toMatchObject({ digits: "arabic", number: { decimals: 2, grouping: true, separators: "auto" } });
    expect(amount!.number).not.toHaveProperty("digits");
    expect(payee!.dir).toBe("lang");
    expect(words!.words).toEqual({ currency: "EGP", style: null });
    expect(date!.date).toEqual({ pattern: "DD/MM/YYYY" });
  });

  it("version 2: print language from the fields, boxes format in capitals", () => {
    const t = upgradeTemplate(json(templateV2));
    expect(t.languages).toBe("en");
    expect(t.bankShape).toBe("circle");
    expect(t.fields[2]!.boxes).toEqual({ boxW: 5, gap: 1, count: 8, format: "DDMMYYYY" });
  });

  it("version 4: an Arabic template gives other-language fields its digits and drops Arabic fixed variants", () => {
    const t = upgradeTemplate(json(templateV4));
    expect(t.fields[0]).toMatchObject({ lang: "en", digits: "latin" });
    expect(t.fields[1]!.source).toEqual({ kind: "fixed", value: "Cairo" });
    expect(t.fields[2]).toMatchObject({ lang: "ar", digits: "typed" });
  });

  it("version 5: date records of other types become legacy patterns", () => {
    const t = upgradeTemplate(json(templateV5));
    expect(t.fields[1]!.date).toEqual({ pattern: "YYYY-MM-DD", legacy: true });
    expect(t.fields[2]!.boxes!.format).toBe("DD/MM/YYYY");
  });
});

describe("majorityLanguage and completeField", () => {
  it.each([
    [[{ type: "amount_words", lang: "en" }, { type: "payee", lang: "ar" }, { type: "text", lang: "ar" }], "en"],
    [[{ type: "amount_words", lang: "en" }, { type: "amount_words", lang: "ar" }, { type: "payee", lang: "en" }], "en"],
    [[{ type: "payee", lang: "en" }, { type: "text", lang: "ar" }], "ar"],
    [[], "ar"],
  ])("%j → %s", (fields, lang) => {
    expect(majorityLanguage(fields)).toBe(lang);
  });

  it("leaves data that is not a known field as it is and removes null records the type has no default for", () => {
    expect(completeField("x")).toBe("x");
    const unknown = { type: "barcode" };
    expect(completeField(unknown)).toBe(unknown);
    const done = completeField({ id: "t", type: "text", zones: [], number: null, font: null, label: { en: "Memo" } }) as Record<string, unknown>;
    expect(done).not.toHaveProperty("number");
    expect(done.font).toEqual(newField("text").font);
    expect(done.label).toEqual({ en: "Memo", ar: "نص" });
  });
});

describe("readSnapshot", () => {
  const snapshot = () => json(snapshotOf(current()));

  it("reads a current snapshot as it is and refuses a newer one", () => {
    expect(readSnapshot(snapshot())).toEqual(snapshotOf(current()));
    expect(refusal(() => readSnapshot({ ...snapshot(), schemaVersion: 7 }))).toMatchObject({
      code: "newer_version",
      message: "Cheque snapshot version 7 was made by a newer version of the app (this one reads up to 6)",
    });
  });

  it("fails with a TemplateError, never a raw validation error", () => {
    const error = refusal(() => readSnapshot({ ...snapshot(), widthMm: 0 }));
    expect(error).toMatchObject({ code: "invalid", issues: ["widthMm: must be > 0"] });
    expect(refusal(() => readSnapshot({ ...snapshot(), schemaVersion: 0 })).message).toBe(
      "No migration from template schema version 0",
    );
  });

  it("upgrades an old snapshot without changing what it prints", () => {
    const old = {
      templateId: "tpl-v3",
      name: "Salaries",
      widthMm: 160,
      heightMm: 75,
      schemaVersion: 3,
      fields: [
        // Mixed languages: a template upgrade would switch them; a snapshot keeps them.
        { id: "payee_1", type: "payee", lang: "en", dir: "auto", zones: [{ x: 25, y: 25, w: 100, h: 7 }] },
        { id: "amount_1", type: "amount_number", lang: "ar", zones: [{ x: 110, y: 25, w: 38, h: 7 }], number: { decimals: 2, grouping: true, digits: "latin" } },
        { id: "city_1", type: "fixed_text", lang: "ar", zones: [{ x: 10, y: 60, w: 40, h: 7 }], source: { kind: "fixed", value: "Cairo", valueAr: "القاهرة" } },
      ],
    };
    const read = readSnapshot(json(old));
    expect(read.schemaVersion).toBe(6);
    expect(read).not.toHaveProperty("languages");
    expect(read.fields.map((field) => [field.lang, field.dir])).toEqual([["en", "auto"], ["ar", "ltr"], ["ar", "auto"]]);
    // The digits the old data named stay, although the version-4 step knows only Arabic ones.
    expect(read.fields[1]!.digits).toBe("latin");
    // Older snapshots printed the fixed value whatever the language.
    expect(read.fields[2]!.source).toEqual({ kind: "fixed", value: "Cairo" });
  });
});

describe("outside data reaches no prototype", () => {
  it("an upgraded template and snapshot built from JSON with __proto__ keys leave Object.prototype alone", () => {
    const text = JSON.stringify(templateV1)
      .replace('"id":"tpl-v1"', '"__proto__":{"polluted":"template"},"constructor":{"prototype":{"polluted":"ctor"}},"id":"tpl-v1"')
      .replace('"id":"payee_1"', '"__proto__":{"polluted":"field"},"id":"payee_1"')
      .replace('"family":"Noto Naskh Arabic"', '"__proto__":{"polluted":"font"},"family":"Noto Naskh Arabic"');
    const raw = JSON.parse(text) as Record<string, unknown>;
    expect(Object.hasOwn(raw, "__proto__")).toBe(true);

    const template = upgradeTemplate(raw);
    const snapshot = readSnapshot({ ...raw, templateId: "tpl-v1" });
    const current = JSON.parse(
      JSON.stringify(snapshotOf(template)).replace('"templateId"', '"__proto__":{"polluted":"snapshot"},"templateId"'),
    ) as Record<string, unknown>;
    const currentSnapshot = readSnapshot(current);
    const objects = [template, template.fields[0]!, template.fields[0]!.font, snapshot, snapshot.fields[0]!, currentSnapshot];
    for (const object of objects) {
      expect(Object.getPrototypeOf(object)).toBe(Object.prototype);
      expect((object as Record<string, unknown>).polluted).toBeUndefined();
    }
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect((Object.prototype as Record<string, unknown>).polluted).toBeUndefined();
  });
});
