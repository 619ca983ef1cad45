import i18next, { type TFunction } from "i18next";
import { beforeAll, describe, expect, it } from "vitest";
import { setUpI18n } from "@/app/i18n";
import type { ImportResult } from "./import/applyImport";
import { exportFailureToast, exportToast, importToast } from "./toasts";
import { TransferError } from "./transferError";

let t: TFunction;
let tAr: TFunction;
beforeAll(async () => {
  t = (await setUpI18n(i18next.createInstance(), "en")).getFixedT("en", "transfer");
  tAr = (await setUpI18n(i18next.createInstance(), "ar")).getFixedT("ar", "transfer");
});

const result = (counts: Partial<ImportResult>): ImportResult => ({ added: 0, replaced: 0, skipped: 0, failed: 0, imagesToChoose: 0, savedIds: [], ...counts });

describe("the import toast", () => {
  it.each([
    { name: "all skipped", counts: { skipped: 1 }, tone: "info", title: "No template imported", paragraphs: ["Skipped: 1"], durationMs: undefined },
    { name: "a failed save stays", counts: { added: 2, failed: 1 }, tone: "warning", title: "2 templates imported", paragraphs: ["Not saved: 1"], durationMs: 0 },
    {
      name: "images to choose",
      counts: { added: 1, replaced: 1, skipped: 2, imagesToChoose: 3 },
      tone: "warning",
      title: "2 templates imported",
      paragraphs: ["Replaced: 1 · Skipped: 2", "Signatures and stamps are never in a file: open each template to choose them on this computer."],
      durationMs: 10_000,
    },
    { name: "plain success", counts: { added: 1 }, tone: "success", title: "1 template imported", paragraphs: [], durationMs: undefined },
  ])("$name", ({ name: _name, counts, ...expected }) => {
    expect(importToast(result(counts), t)).toEqual(expected);
  });
});

describe("the export toasts", () => {
  const leftOut = [
    { id: "a", name: "Rent", issues: [] },
    { id: "b", name: "بنك", issues: [] },
    { id: "c", name: "Cash", issues: [] },
  ];

  it("names the saved file, and lists left-out templates isolated and joined in the interface language", () => {
    expect(exportToast({ count: 1, leftOut: [], saved: "C:\\Users\\me\\Cash.tallyquill" }, t, "en", true)).toEqual({
      tone: "success",
      title: "Template exported",
      paragraphs: ["Saved as Cash.tallyquill"],
      durationMs: 8000,
    });
    expect(exportToast({ count: 1, leftOut: [], saved: "Cash.tallyquill" }, t, "en", false).durationMs).toBeUndefined();
    const warned = exportToast({ count: 4, leftOut, saved: "/home/me/all.tallyquill" }, t, "en", true);
    expect(warned).toMatchObject({ tone: "warning", title: "4 templates exported", durationMs: 0 });
    expect(warned.paragraphs[1]).toBe(
      "Left out: “\u2068Rent\u2069”, “\u2068بنك\u2069”, and “\u2068Cash\u2069”. Each has a text that is too long or looks like encoded data, which a templates file never holds. Change that text in each template, then export them again.",
    );
    expect(exportToast({ count: 1, leftOut: leftOut.slice(0, 1), saved: "x" }, t, "en", true).paragraphs[1]).toMatch(/^Left out: “\u2068Rent\u2069”\. One of its texts/);
    expect(exportToast({ count: 4, leftOut, saved: "x" }, tAr, "ar", true).paragraphs[1]).toContain("«\u2068Rent\u2069» و«\u2068بنك\u2069» و«\u2068Cash\u2069»");
  });

  it("refuses with the code's text, closing the dialog only when templates were left out", () => {
    const leftOutError = new TransferError("cannot_export", "No template could be put in the file", [], leftOut.slice(0, 1));
    expect(exportFailureToast(leftOutError, "one", t, "en")).toMatchObject({
      tone: "danger",
      title: "The template could not be exported",
      durationMs: 0,
      closesDialog: true,
    });
    expect(exportFailureToast(new TransferError("too_many", "x"), "all", t, "en")).toMatchObject({
      title: "The templates could not be exported",
      paragraphs: ["A file holds at most 200 templates. Export fewer at a time."],
      closesDialog: false,
    });
    expect(exportFailureToast(new Error("disk full"), "all", t, "en").paragraphs).toEqual(["disk full"]);
  });
});
