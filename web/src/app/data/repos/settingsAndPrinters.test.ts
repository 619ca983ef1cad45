import { describe, expect, it } from "vitest";
import { createPrintAdjustmentsRepo } from "./printAdjustments";
import { createPrinterProfilesRepo, profileFromRow, type PrinterProfile } from "./printerProfiles";
import { createPrinterSetupRepo, emptyPrinterSetup } from "./printerSetup";
import { createSettingsRepo } from "./settings";
import { migratedDb } from "./testing/fixtures";

describe("settings", () => {
  it("stores JSON values and reads a value that is not JSON as absent", async () => {
    const db = await migratedDb();
    const repo = createSettingsRepo(db);
    await repo.set("language", "ar");
    await repo.set("wordsStyleEn", { only: true });
    await repo.set("language", "en");
    await db.execute("INSERT INTO settings (key, value) VALUES ('broken', '{not json')");

    expect(await repo.get("language")).toBe("en");
    expect(await repo.get("broken")).toBeUndefined();
    expect(await repo.get("missing")).toBeUndefined();
    expect(await repo.all()).toEqual({ language: "en", wordsStyleEn: { only: true } });
    await repo.remove("language");
    expect(await repo.get("language")).toBeUndefined();
  });
});

describe("printer profiles", () => {
  const office: PrinterProfile = {
    printerName: "Office",
    offsetXMm: 1.5,
    offsetYMm: -0.5,
    scaleX: 101,
    scaleY: 99.5,
    pageMode: "a4_center",
    rotation: 90,
    registration: "bottom_right",
  };

  it("saves, replaces and reads profiles by name", async () => {
    const repo = createPrinterProfilesRepo(await migratedDb());
    await repo.save(office);
    await repo.save({ ...office, printerName: "Default", rotation: 0, registration: "top_left" });
    await repo.save({ ...office, offsetXMm: 2 });
    expect((await repo.list()).map((p) => p.printerName)).toEqual(["Default", "Office"]);
    expect(await repo.get("Office")).toEqual({ ...office, offsetXMm: 2 });
    await repo.remove("Office");
    expect(await repo.get("Office")).toBeNull();
  });

  it.each([
    [{ rotation: 45 }, { rotation: 0 }],
    [{ registration: "middle" }, { registration: "top_left" }],
    [{ page_mode: "cheque" }, { pageMode: "a4_center" }],
    [{ rotation: 270, registration: "top_right" }, { rotation: 270, registration: "top_right" }],
  ])("reads a hand-written row %j as %j", (changes, expected) => {
    const row = {
      printer_name: "P",
      offset_x_mm: 0,
      offset_y_mm: 0,
      scale_x: 100,
      scale_y: 100,
      page_mode: "a4_center",
      rotation: 0,
      registration: "top_left",
      ...changes,
    };
    expect(profileFromRow(row)).toMatchObject(expected);
  });
});

describe("print adjustments", () => {
  it("keeps one correction per printer and template", async () => {
    const repo = createPrintAdjustmentsRepo(await migratedDb());
    const a = { offsetXMm: 1, offsetYMm: 2, scaleX: 101, scaleY: 99 };
    await repo.save("Office", "t1", a, "2026-03-01T00:00:00.000Z");
    await repo.save("Office", "t2", { ...a, offsetXMm: -3 });
    await repo.save("Office", "t1", { ...a, offsetYMm: 4 });
    await repo.save("Home", "t1", a);
    expect(await repo.get("Office", "t1")).toEqual({ ...a, offsetYMm: 4 });
    expect(await repo.forPrinter("Office")).toEqual({ t1: { ...a, offsetYMm: 4 }, t2: { ...a, offsetXMm: -3 } });
    await repo.remove("Office", "t1");
    expect(await repo.get("Office", "t1")).toBeNull();
  });
});

describe("printer setup", () => {
  it("writes one column at a time and keeps the others", async () => {
    const repo = createPrinterSetupRepo(await migratedDb());
    expect(await repo.get("Office")).toBeNull();
    expect(emptyPrinterSetup("Office")).toEqual({ printerName: "Office", face: null, testPrintedAt: null, correctionsSavedAt: null });

    await repo.setFace("Office", "down", "2026-03-01T00:00:00.000Z");
    await repo.markTestPrinted("Office", "2026-03-02T00:00:00.000Z");
    await repo.markCorrectionsSaved("Office", "2026-03-03T00:00:00.000Z");
    await repo.markTestPrinted("Home", "2026-03-04T00:00:00.000Z");

    expect(await repo.get("Office")).toEqual({
      printerName: "Office",
      face: "down",
      testPrintedAt: "2026-03-02T00:00:00.000Z",
      correctionsSavedAt: "2026-03-03T00:00:00.000Z",
    });
    expect(await repo.list()).toEqual([
      { printerName: "Home", face: null, testPrintedAt: "2026-03-04T00:00:00.000Z", correctionsSavedAt: null },
      expect.objectContaining({ printerName: "Office", face: "down" }),
    ]);
  });
});
