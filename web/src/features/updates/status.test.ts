import { describe, expect, it } from "vitest";
import { progressFraction, railTitleKey, releaseNotesFor, updateBannerSpec } from "./bannerSpec";
import { notesLines } from "./releaseNotes";
import { idleUpdateStatus, normaliseUpdateStatus, type UpdateStatus } from "./status";
import en from "./i18n/en.json";
import ar from "./i18n/ar.json";

const status = (over: Partial<UpdateStatus>): UpdateStatus => ({ ...idleUpdateStatus, ...over });

describe("normaliseUpdateStatus", () => {
  it.each([
    ["null", null, idleUpdateStatus],
    ["a text", "ready", idleUpdateStatus],
    ["an empty object", {}, { ...idleUpdateStatus, install: "manual" }],
  ])("%s reads as idle", (_, value, expected) => {
    expect(normaliseUpdateStatus(value)).toEqual(expected);
  });

  it.each<[string, Record<string, unknown>, Partial<UpdateStatus>]>([
    ["progress above 1 is clamped", { progress: 1.5 }, { progress: 1 }],
    ["negative progress is clamped", { progress: -0.2 }, { progress: 0 }],
    ["NaN progress is unknown", { progress: Number.NaN }, { progress: null }],
    ["progress as text is unknown", { progress: "0.5" }, { progress: null }],
    ["install only exactly auto", { install: "AUTO" }, { install: "manual" }],
    ["install auto", { install: "auto" }, { install: "auto" }],
    ["required only exactly true", { required: "true" }, { required: false }],
    ["required true", { required: true }, { required: true }],
    ["an unknown phase", { phase: "done" }, { phase: "idle" }],
    ["a known phase", { phase: "downloading" }, { phase: "downloading" }],
    ["an unknown step", { phase: "error", error: "disk" }, { phase: "error", error: null }],
    ["empty texts", { version: "", notesEn: "", notesAr: "", updatedFrom: "" }, { version: null, notesEn: null, notesAr: null, updatedFrom: null }],
    ["non-text version", { version: 3 }, { version: null }],
  ])("%s", (_, value, expected) => {
    expect(normaliseUpdateStatus({ install: "auto", ...value })).toEqual({ ...idleUpdateStatus, ...expected });
  });
});

describe("updateBannerSpec", () => {
  const v = "0.3.0";
  const later = { labelKey: "updates:later", action: "later" };
  it.each<[string, Partial<UpdateStatus>, Record<string, unknown> | null]>([
    ["downloading", { phase: "downloading", progress: 0.4 }, { state: "downloading", titleKey: "updates:downloading", primary: null, secondary: later, notes: false, progress: 0.4 }],
    ["downloading, progress unknown", { phase: "downloading" }, { state: "downloading", progress: undefined }],
    ["ready", { phase: "ready", notesEn: "x" }, { state: "ready", titleKey: "updates:ready", primary: { labelKey: "updates:restart", action: "install" }, secondary: later, notes: true }],
    ["ready without notes", { phase: "ready" }, { notes: false }],
    ["available, manual", { phase: "available", install: "manual", notesAr: "x" }, { state: "ready", titleKey: "updates:availableManual", primary: { labelKey: "updates:download", action: "download" }, notes: true }],
    ["available, auto", { phase: "available", install: "auto", notesEn: "x", progress: 0.2 }, { state: "available", titleKey: "updates:downloading", primary: null, secondary: later, notes: false, progress: undefined }],
    ["error with a step", { phase: "error", error: "verify" }, { state: "error", titleKey: "updates:error.verify", primary: { labelKey: "updates:tryAgain", action: "retry" }, secondary: later, notes: false }],
    ["installing", { phase: "installing", notesEn: "x" }, { state: "installing", titleKey: "updates:installing", primary: null, secondary: null, notes: false }],
    ["error without a step", { phase: "error" }, null],
    ["idle", { phase: "idle" }, null],
    ["checking", { phase: "checking" }, null],
    ["no version", { phase: "ready", version: null }, null],
  ])("%s", (_, over, expected) => {
    const spec = updateBannerSpec(status({ version: v, ...over }), null);
    if (expected === null) expect(spec).toBeNull();
    else {
      const { progress, ...rest } = expected;
      expect(spec).toMatchObject({ version: v, ...rest });
      // Progress belongs to the downloading state only.
      if ("progress" in expected) expect(spec?.progress).toBe(progress);
    }
  });

  it("keys a dismissal by phase, version and step, so Later lasts until one of them changes", () => {
    const ready = status({ phase: "ready", version: v });
    const key = updateBannerSpec(ready, null)!.dismissKey;
    expect(key).toBe("ready|0.3.0|");
    expect(updateBannerSpec(ready, key)).toBeNull();
    expect(updateBannerSpec(status({ phase: "error", version: v, error: "install" }), key)?.dismissKey).toBe("error|0.3.0|install");
    expect(updateBannerSpec(status({ phase: "ready", version: "0.3.1" }), key)).not.toBeNull();
  });

  it("shows installing even when that very banner was dismissed", () => {
    const installing = status({ phase: "installing", version: v });
    expect(updateBannerSpec(installing, "installing|0.3.0|")?.state).toBe("installing");
  });
});

describe("texts around the banner", () => {
  it("reads the notes in the interface language, else the other one", () => {
    const both = status({ notesEn: "en", notesAr: "ar" });
    expect([releaseNotesFor(both, "ar"), releaseNotesFor(both, "en")]).toEqual(["ar", "en"]);
    expect(releaseNotesFor(status({ notesEn: "en" }), "ar")).toBe("en");
    expect(releaseNotesFor(status({ notesAr: "ar" }), "en")).toBe("ar");
    expect(releaseNotesFor(status({}), "en")).toBeNull();
  });

  it("makes two bullets and one paragraph of a dash line, an empty line, a bullet line and a plain line", () => {
    expect(notesLines("-  Faster batches\n\n  • Arabic words fixed\r\nThanks for waiting.")).toEqual([
      { text: "Faster batches", bullet: true },
      { text: "Arabic words fixed", bullet: true },
      { text: "Thanks for waiting.", bullet: false },
    ]);
    expect(notesLines("·x")).toEqual([{ text: "x", bullet: true }]);
  });

  it.each([
    [50, 0.5],
    [0.5, 0.5],
    [1, 1],
    [150, 1],
    [-3, 0],
    [null, null],
  ])("progress %s is the fraction %s", (value, fraction) => {
    expect(progressFraction(value)).toBe(fraction);
  });

  it("tries the rail's shorter text first", () => {
    expect(railTitleKey("updates:error.verify")).toBe("updates:rail.error.verify");
  });

  it("has every text in both languages", () => {
    const keys = (table: object, prefix = ""): string[] =>
      Object.entries(table).flatMap(([key, value]) => (typeof value === "string" ? [prefix + key] : keys(value as object, `${prefix}${key}.`)));
    expect(keys(ar).sort()).toEqual(keys(en).sort());
  });
});
