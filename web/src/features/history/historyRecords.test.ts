import { describe, expect, it, vi } from "vitest";
import type { ChequeRecord } from "../../app/data/repos/cheques";
import { snapshotOf } from "../../app/model/cheque";
import { newField } from "../../app/model/fields";
import type { FieldLanguage, Template } from "../../app/model/template";
import { sampleTemplate } from "../../app/model/testdata/sampleTemplate";
import { historyEntryFromRecord, loadHistoryRecords, localiseSnapshotForLanguage } from "./historyRecords";

function fields(payee: FieldLanguage, words: FieldLanguage, date: FieldLanguage) {
  return [newField("payee", { id: "payee", lang: payee }), newField("amount_words", { id: "words", lang: words }), newField("date", { id: "date", lang: date })];
}

const template = (changes: Partial<Template> = {}) => sampleTemplate({ updatedAt: "2026-02-01T00:00:00.000Z", ...changes });

function record(changes: Partial<ChequeRecord> & { stored?: ReturnType<typeof fields> }): ChequeRecord {
  const { stored = fields("en", "en", "en"), ...rest } = changes;
  return {
    id: "c1",
    batchId: null,
    templateId: "tpl-1",
    snapshot: snapshotOf(sampleTemplate({ fields: stored })),
    values: { payee: "شركة النور", amount: "10", date: "2026-03-01", fields: {}, overrides: {}, instalment: null },
    serialNo: null,
    status: "printed",
    printedAt: null,
    printerName: null,
    outputPath: null,
    language: "ar",
    createdAt: "2026-03-01T00:00:00.000Z",
    ...rest,
  };
}

const langs = (r: ChequeRecord) => r.snapshot.fields.map((field) => field.lang);

describe("a cheque's layout in its recorded language", () => {
  it("switches an Arabic cheque stored with English fields of a bilingual template not edited since", () => {
    const stored = record({});
    const before = structuredClone(stored);
    const local = localiseSnapshotForLanguage(stored, template());
    expect(langs(local)).toEqual(["ar", "ar", "ar"]);
    // Made ready to print: the digits and directions of the language, as a run would store them.
    expect(local.snapshot.fields.find((field) => field.id === "date")).toMatchObject({ digits: "arabic" });
    expect({ ...local, snapshot: { ...local.snapshot, fields: [] } }).toEqual({ ...stored, snapshot: { ...stored.snapshot, fields: [] } });
    expect(stored).toEqual(before);
  });

  it.each<[string, ChequeRecord, Template | null, FieldLanguage[]]>([
    ["edited since, its words already Arabic: left as stored", record({ stored: fields("en", "ar", "en") }), template({ updatedAt: "2026-04-01T00:00:00.000Z" }), ["en", "ar", "en"]],
    ["edited since, but its words in the other language", record({}), template({ updatedAt: "2026-04-01T00:00:00.000Z" }), ["ar", "ar", "ar"]],
    ["recorded as mixed", record({ language: "mixed" }), template(), ["en", "en", "en"]],
    ["without a recorded language", record({ language: null }), template(), ["en", "en", "en"]],
    ["its template deleted", record({}), null, ["en", "en", "en"]],
    ["a template of one language", record({}), template({ languages: "en" }), ["en", "en", "en"]],
    ["already in its language", record({ language: "en" }), template(), ["en", "en", "en"]],
    ["printing its language though a field differs", record({ language: "en", stored: fields("ar", "en", "en") }), template(), ["ar", "en", "en"]],
  ])("%s", (_name, stored, source, expected) => {
    expect(langs(localiseSnapshotForLanguage(stored, source))).toEqual(expected);
  });

  it("hands a record back as a history row", () => {
    const entry = historyEntryFromRecord(record({ batchId: "b1" }));
    expect(entry).toMatchObject({ id: "c1", batchId: "b1", templateName: "Main account", batchName: null, batchCreatedAt: null });
    expect(entry).not.toHaveProperty("snapshot");
  });

  it("loads records in the rows' order, reading each template once", async () => {
    const a = record({ id: "a" });
    const b = record({ id: "b", templateId: "gone" });
    const c = record({ id: "c" });
    const getMany = vi.fn(async (ids: readonly string[]) => [a, b, c].filter((r) => ids.includes(r.id)).sort((x, y) => ids.indexOf(x.id) - ids.indexOf(y.id)));
    const getTemplate = vi.fn(async (id: string) => (id === "tpl-1" ? template() : null));
    const loaded = await loadHistoryRecords([{ id: "c" }, { id: "b" }, { id: "a" }], { getMany, getTemplate });
    expect(loaded.map((r) => [r.id, langs(r)[0]])).toEqual([["c", "ar"], ["b", "en"], ["a", "ar"]]);
    expect(getTemplate.mock.calls).toEqual([["tpl-1"], ["gone"]]);
  });
});
