import { afterEach, describe, expect, it, vi } from "vitest";
import { createTemplatesRepo } from "@/app/data/repos/templates";
import { migratedDb } from "@/app/data/repos/testing/fixtures";
import { newField } from "@/app/model/fields";
import type { Field, Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { IMPORTED_AT, utf8, writtenFile } from "../testing/files";
import { applyImport } from "./applyImport";
import { planImport, type ImportChoice } from "./plan";
import { readImportFiles } from "./readImportFiles";

afterEach(() => vi.restoreAllMocks());

const imageField = (id: string, assetId: string | null, extra: Partial<Field> = {}): Field =>
  newField("image", {
    id,
    patch: {
      ...extra,
      image: { assetId, opacity: 0.5, tint: null, sourceAssetId: assetId && `${assetId}-src`, crop: assetId ? { x: 0, y: 0, w: 1, h: 1 } : null, cropShape: assetId ? "circle" : null },
    },
  });

/** The template on this computer: a scan, a bank image, a signature and a stamp. */
const stored = sampleTemplate({
  id: "old",
  name: "Cash",
  createdAt: "2025-01-01T00:00:00.000Z",
  backgroundAssetId: "scan-1",
  userImageAssetId: "bank-1",
  userImageSourceAssetId: "bank-src-1",
  userImageCrop: { x: 0.1, y: 0.1, w: 0.8, h: 0.8 },
  fields: [imageField("signature", "sig-1"), imageField("stamp", "stamp-1")],
});

/** The file's layout of Cash: the stamp field again (new opacity), another signature id, a hidden image. */
const exported = sampleTemplate({
  id: "elsewhere",
  name: "Cash",
  fields: [
    { ...imageField("stamp", "far-stamp"), image: { assetId: "far-stamp", opacity: 0.9, tint: "#aa0000", sourceAssetId: null, crop: null, cropShape: null } },
    imageField("signature-2", "far-sig"),
    imageField("hidden", null, { hidden: true }),
  ],
});

async function importPlan(templates: Template[], existing: Template[], choice: ImportChoice) {
  const [file] = await readImportFiles([{ name: "a.tallyquill", bytes: utf8(await writtenFile(templates)) }], IMPORTED_AT);
  const candidates = file!.candidates;
  return planImport(candidates, new Set(candidates.map((c) => c.key)), () => choice, existing);
}

describe("applyImport", () => {
  it("replaces in place: the id, creation time, scan, bank image and the picture of a field the file also has stay", async () => {
    const repo = createTemplatesRepo(await migratedDb());
    await repo.save(stored);
    const now = new Date("2026-04-01T12:00:00.000Z");
    const result = await applyImport(await importPlan([exported], [stored], "replace"), repo, now);

    expect(result).toEqual({ added: 0, replaced: 1, skipped: 0, failed: 0, imagesToChoose: 1, savedIds: ["old"] });
    const all = await repo.list();
    expect(all).toHaveLength(1);
    const saved = all[0]!;
    expect(saved).toMatchObject({
      id: "old",
      name: "Cash",
      createdAt: "2025-01-01T00:00:00.000Z",
      updatedAt: now.toISOString(),
      backgroundAssetId: "scan-1",
      userImageAssetId: "bank-1",
      userImageSourceAssetId: "bank-src-1",
      userImageCrop: { x: 0.1, y: 0.1, w: 0.8, h: 0.8 },
    });
    expect(saved.fields.map((field) => [field.id, field.image])).toEqual([
      ["stamp", { assetId: "stamp-1", opacity: 0.9, tint: "#aa0000", sourceAssetId: "stamp-1-src", crop: { x: 0, y: 0, w: 1, h: 1 }, cropShape: "circle" }],
      ["signature-2", { assetId: null, opacity: 0.5, tint: null, sourceAssetId: null, crop: null, cropShape: null }],
      ["hidden", { assetId: null, opacity: 0.5, tint: null, sourceAssetId: null, crop: null, cropShape: null }],
    ]);
  });

  it("adds under the plan's name with a new id, and counts skips", async () => {
    const repo = createTemplatesRepo(await migratedDb());
    await repo.save(stored);
    const keep = await applyImport(await importPlan([exported], [stored], "keepBoth"), repo, IMPORTED_AT);
    const skip = await applyImport(await importPlan([exported], [stored], "skip"), repo, IMPORTED_AT);
    expect(keep).toMatchObject({ added: 1, replaced: 0, skipped: 0, failed: 0, imagesToChoose: 2 });
    expect(skip).toEqual({ added: 0, replaced: 0, skipped: 1, failed: 0, imagesToChoose: 0, savedIds: [] });
    const names = (await repo.list()).map((t) => [t.id === "old", t.name]).sort();
    expect(names).toEqual([[false, "Cash (2)"], [true, "Cash"]]);
    expect(keep.savedIds[0]).not.toBe("old");
  });

  it("counts a failed save, logs it, and saves the next item", async () => {
    const repo = createTemplatesRepo(await migratedDb());
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const plan = await importPlan([sampleTemplate({ name: "A" }), sampleTemplate({ id: "b", name: "B" })], [], "keepBoth");
    let calls = 0;
    const flaky = { save: (t: Template) => (calls++ === 0 ? Promise.reject(new Error("disk full")) : repo.save(t)) };
    const result = await applyImport(plan, flaky, IMPORTED_AT);
    expect(result).toMatchObject({ added: 1, failed: 1 });
    expect((await repo.list()).map((t) => t.name)).toEqual(["B"]);
    expect(warn.mock.calls.map(([text]) => text)).toEqual(["transfer: an imported template could not be saved"]);
  });
});
