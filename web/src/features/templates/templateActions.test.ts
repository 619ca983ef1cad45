import { describe, expect, it, vi } from "vitest";
import { createTemplatesRepo } from "@/app/data/repos/templates";
import { migratedDb, sampleTemplate } from "@/app/data/repos/testing/fixtures";
import { deleteTemplate, templateCopy } from "./templateActions";

async function withTemplates(...templates: ReturnType<typeof sampleTemplate>[]) {
  const db = await migratedDb();
  const repo = createTemplatesRepo(db);
  for (const template of templates) await repo.save(template);
  return { db, repo: repo };
}

describe("deleteTemplate", () => {
  const original = sampleTemplate("a", { backgroundAssetId: "scan", userImageAssetId: "logo" });
  const copy = sampleTemplate("b", { backgroundAssetId: "scan", userImageAssetId: "logo" });

  it("keeps files a copy still uses, and removes them with the last user", async () => {
    const { repo } = await withTemplates(original, copy);
    const removeAsset = vi.fn(async () => undefined);
    await deleteTemplate(copy, { templates: repo, removeAsset });
    expect(removeAsset).not.toHaveBeenCalled();
    await deleteTemplate(original, { templates: repo, removeAsset });
    expect(removeAsset.mock.calls).toEqual([["scan"], ["logo"]]);
    expect(await repo.list()).toEqual([]);
  });

  it("removes no file while a row the list cannot read is stored", async () => {
    const { db, repo } = await withTemplates(original, copy);
    // A copy saved by a newer version: the list leaves it out.
    await db.execute("UPDATE templates SET schema_version = 999 WHERE id = 'b'");
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const removeAsset = vi.fn(async () => undefined);
    await deleteTemplate(original, { templates: repo, removeAsset });
    expect(removeAsset).not.toHaveBeenCalled();
    expect(await repo.count()).toBe(1);
  });

  it("fails when the template stays, and ignores failures while tidying files", async () => {
    const { repo } = await withTemplates(original);
    const failing = { ...repo, remove: () => Promise.reject(new Error("disk full")) };
    await expect(deleteTemplate(original, { templates: failing, removeAsset: vi.fn() })).rejects.toThrow("disk full");

    const removeAsset = vi.fn(() => Promise.reject(new Error("locked")));
    await expect(deleteTemplate(original, { templates: repo, removeAsset })).resolves.toBeUndefined();
    expect(removeAsset).toHaveBeenCalledTimes(2);
  });
});

describe("templateCopy", () => {
  it("gives each copy a new id and the same copy name, sharing every file", () => {
    let n = 0;
    const parts = { newId: () => `new-${++n}`, nowIso: () => "2026-04-01T08:00:00.000Z", copyName: (name: string) => `${name} (copy)` };
    const bankA = sampleTemplate("a", { name: "Bank A", backgroundAssetId: "scan", userImageAssetId: "logo" });
    const copies = [templateCopy(bankA, parts), templateCopy(bankA, parts)];
    expect(copies.map((c) => [c.id, c.name, c.createdAt, c.updatedAt])).toEqual([
      ["new-1", "Bank A (copy)", "2026-04-01T08:00:00.000Z", "2026-04-01T08:00:00.000Z"],
      ["new-2", "Bank A (copy)", "2026-04-01T08:00:00.000Z", "2026-04-01T08:00:00.000Z"],
    ]);
    expect(copies[0]).toMatchObject({ backgroundAssetId: "scan", userImageAssetId: "logo", fields: bankA.fields });
  });
});
