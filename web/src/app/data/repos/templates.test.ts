import { afterEach, describe, expect, it, vi } from "vitest";
import { TemplateError } from "../../model/validate";
import { createTemplatesRepo } from "./templates";
import { migratedDb, sampleTemplate } from "./testing/fixtures";

afterEach(() => vi.restoreAllMocks());

describe("templates", () => {
  it("writes every column and keeps the stored creation time when a template is saved again", async () => {
    const db = await migratedDb();
    const repo = createTemplatesRepo(db);
    const first = sampleTemplate("t1", {
      userImageCrop: { x: 0.1, y: 0.2, w: 0.5, h: 0.5 },
      bankShape: "circle",
      languages: "ar",
      arabicDigits: "latin",
    });
    expect(await repo.save(first)).toEqual(first);
    await repo.save({ ...first, name: "Renamed", createdAt: "2030-01-01T00:00:00.000Z", updatedAt: "2026-02-01T00:00:00.000Z" });

    const stored = await repo.get("t1");
    expect(stored).toMatchObject({
      name: "Renamed",
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt: "2026-02-01T00:00:00.000Z",
      userImageCrop: { x: 0.1, y: 0.2, w: 0.5, h: 0.5 },
      bankShape: "circle",
      languages: "ar",
      arabicDigits: "latin",
    });
    expect(stored?.fields).toEqual(first.fields);
    expect(await repo.get("missing")).toBeNull();
  });

  it("lists newest first and refuses an invalid template before writing anything", async () => {
    const db = await migratedDb();
    const repo = createTemplatesRepo(db);
    await repo.save(sampleTemplate("old", { updatedAt: "2026-01-01T00:00:00.000Z" }));
    await repo.save(sampleTemplate("new", { updatedAt: "2026-05-01T00:00:00.000Z" }));
    await expect(repo.save(sampleTemplate("bad", { bankColor: "red" }))).rejects.toThrow(
      "Template is not valid\n- bankColor: must be a colour like #1a2b3c",
    );
    expect((await repo.list()).map((t) => t.id)).toEqual(["new", "old"]);
    await repo.remove("old");
    expect((await repo.list()).map((t) => t.id)).toEqual(["new"]);
  });

  it("skips an unreadable or newer row in the list with a short warning, while get still fails for it", async () => {
    const db = await migratedDb();
    const repo = createTemplatesRepo(db);
    await repo.save(sampleTemplate("good"));
    await repo.save(sampleTemplate("corrupt"));
    await repo.save(sampleTemplate("newer"));
    await db.execute("UPDATE templates SET fields_json = ? WHERE id = 'corrupt'", [`[{"broken": ${"x".repeat(400)}`]);
    await db.execute("UPDATE templates SET schema_version = 7 WHERE id = 'newer'");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);

    expect((await repo.list()).map((t) => t.id)).toEqual(["good"]);
    expect(warn).toHaveBeenCalledTimes(2);
    const messages = warn.mock.calls.map(([text]) => String(text));
    expect(messages.some((m) => m.startsWith("templates: record corrupt could not be read: "))).toBe(true);
    for (const message of messages) {
      expect(message.length - message.indexOf(" could not be read: ") - " could not be read: ".length).toBeLessThanOrEqual(200);
    }

    await expect(repo.get("corrupt")).rejects.toThrow();
    await expect(repo.get("newer")).rejects.toMatchObject({ name: "TemplateError", code: "newer_version" });
    await expect(repo.get("newer")).rejects.toBeInstanceOf(TemplateError);
  });

  it("takes languages and digit style from a row only from the versions that had them", async () => {
    const db = await migratedDb();
    const repo = createTemplatesRepo(db);
    const template = sampleTemplate("v5", { fields: [] });
    await repo.save(template);
    // Same stored columns, read as rows of version 2 and of version 5.
    await db.execute("UPDATE templates SET languages = 'en', arabic_digits = 'latin', schema_version = 5 WHERE id = 'v5'");
    expect(await repo.get("v5")).toMatchObject({ languages: "en", arabicDigits: "latin", schemaVersion: 6 });

    await db.execute("UPDATE templates SET schema_version = 2 WHERE id = 'v5'");
    // No field names a language, so the upgrade decides "both"; the digit style defaults to "arabic".
    expect(await repo.get("v5")).toMatchObject({ languages: "both", arabicDigits: "arabic", schemaVersion: 6 });
  });
});
