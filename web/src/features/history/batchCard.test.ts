import { describe, expect, it } from "vitest";
import { bankColour } from "@/app/banks";
import type { BatchSummary } from "@/app/data/repos/history";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { batchCardData, batchTitle, rememberedTranslate, type Translate } from "./batchCard";
import { chequeDateRange, historyFormats } from "./formats";
import { formatAmountText } from "@/app/model/money";

/** Answers the key with its values, so a test sees which text was chosen with what. */
const t: Translate = (key, values) => (values ? `${key}${JSON.stringify(values)}` : key);
const day = historyFormats("en").day;

const summary = (changes: Partial<BatchSummary> = {}): BatchSummary => ({
  batchId: "b1",
  templateId: "tpl-1",
  templateName: "Main account",
  source: "excel",
  sourceName: "Payments.xlsx",
  createdAt: "2026-03-06T10:00:00.000Z",
  count: 3,
  statusCounts: { draft: 0, printed: 2, reprinted: 1, exported_pdf: 0, void: 0 },
  printedTotal: "1500.00",
  exportedTotal: "0.00",
  waitingTotal: "0.00",
  liveTotal: "1500.00",
  chequeFrom: "2026-03-01",
  chequeTo: "2026-03-31",
  payeeCount: 2,
  payee: null,
  ...changes,
});

describe("batchTitle", () => {
  it.each([
    ["Payments.XLSX", "Payments"],
    [" May pay.csv ", "May pay"],
    [" .csv ", ".csv"],
    ["report.pdf.xlsm", "report.pdf"],
    ["notes.txt", "notes.txt"],
    ["رواتب مايو.xls", "رواتب مايو"],
  ])("names %j after its file: %j", (sourceName, title) => {
    expect(batchTitle(t, day, { sourceName, templateName: "Main", createdAt: "2026-03-06T10:00:00.000Z" })).toBe(title);
  });

  it("names a batch without a file by its template and day, isolating both when asked", () => {
    const batch = { sourceName: null, templateName: "", createdAt: "2026-03-06T10:00:00.000Z" };
    expect(batchTitle(t, day, batch)).toBe('card.untitled{"template":"card.noTemplate","date":"6 Mar 2026"}');
    expect(batchTitle(t, day, { ...batch, sourceName: "  ", templateName: "حساب" }, true)).toBe(
      'card.untitled{"template":"\u2068حساب\u2069","date":"\u20686 Mar 2026\u2069"}',
    );
  });
});

describe("history formats", () => {
  it.each([
    ["", "", ""],
    ["2026-03-01", "", "01/03/2026"],
    ["", "2026-03-31", "31/03/2026"],
    ["2026-03-01", "2026-03-01", "01/03/2026"],
    ["2026-03-01", "2026-03-31", "01/03/2026 → 31/03/2026"],
  ])("chequeDateRange(%j, %j) is %j", (from, to, text) => {
    expect(chequeDateRange(from, to)).toBe(text);
  });

  it("points a right-to-left range from its first date on the right to the last, each date left to right", () => {
    expect(chequeDateRange("2026-03-01", "2026-03-31", true)).toBe("\u206601/03/2026\u2069 \u2190 \u206631/03/2026\u2069");
    expect(chequeDateRange("2026-03-01", "2026-03-01", true)).toBe("01/03/2026");
  });

  it("writes amounts with grouping and two decimals, and days in the interface language", () => {
    expect([formatAmountText("1234567.5"), formatAmountText(""), formatAmountText("0")]).toEqual(["1,234,567.50", "", "0.00"]);
    expect([day("2024-03-10"), historyFormats("ar").day("2024-03-10"), day("2024-02-30"), day("soon")]).toEqual(["10 Mar 2024", "10 مارس 2024", "", ""]);
  });
});

describe("batchCardData", () => {
  it("shows a total only when its cheques exist and it is not zero", () => {
    const data = batchCardData(t, day, summary({ printedTotal: "0.00", exportedTotal: "250.00", statusCounts: { draft: 0, printed: 1, reprinted: 0, exported_pdf: 1, void: 0 } }), sampleTemplate(), null);
    expect(data.totals).toEqual([{ label: "card.exportedTotal", value: "250.00", tone: "info" }]);
    expect(batchCardData(t, day, summary({ exportedTotal: "9.00" }), sampleTemplate(), null).totals.map((total) => total.label)).toEqual(["card.printedTotal"]);
  });

  it("fills the card: title, payees, counts by status, dates and the live total", () => {
    const data = batchCardData(t, day, summary({ liveTotal: "1234.5", statusCounts: { draft: 4, printed: 2, reprinted: 1, exported_pdf: 3, void: 5 } }), sampleTemplate(), null);
    expect(data).toMatchObject({
      title: "Payments",
      titleDir: "auto",
      subtitle: 'card.payees{"count":2}',
      templateName: "Main account",
      createdLabel: 'card.created{"date":"6 Mar 2026"}',
      countLabel: 'card.cheques{"count":3}',
      totalLabel: "1,234.50",
      dateRangeLabel: "01/03/2026 → 31/03/2026",
    });
    expect(data.pills.map((pill) => [pill.status, pill.count, pill.tone])).toEqual([
      ["printed", 3, "ok"],
      ["exported", 3, "info"],
      ["waiting", 4, "muted"],
      ["void", 5, "warn"],
    ]);
    expect(batchCardData(t, day, summary({ payee: "Sara", payeeCount: 1, chequeFrom: null, chequeTo: null, sourceName: null }), null, null)).toMatchObject({
      subtitle: "Sara",
      dateRangeLabel: "card.noDates",
      titleDir: "inherit",
    });
  });

  it("makes the tile from the template's bank, or from the name of a deleted template", () => {
    const own = batchCardData(t, day, summary(), sampleTemplate({ bankInitials: "QX", bankColor: "#112233", userImageAssetId: "img" }), "blob:bank");
    expect(own.bank).toMatchObject({ initials: "QX", colour: "#112233", imageUrl: "blob:bank", shape: "square" });
    const listed = batchCardData(t, day, summary(), sampleTemplate({ bankName: "Arab Bank", bankInitials: null, bankColor: "" as never }), "blob:bank");
    expect(listed.bank.imageUrl).toBeNull();
    expect(listed.bank.initials).not.toBe("");
    expect(listed.bank.colour).toMatch(/^#/);

    const gone = batchCardData(t, day, summary({ templateName: "Old cheque book" }), null, null);
    expect(gone.bank).toMatchObject({ initials: "OCB", imageUrl: null });
    expect(gone.bank.colour).toBe(bankColour("Old cheque book"));
    expect(batchCardData(t, day, summary({ templateName: "" }), null, null)).toMatchObject({ bank: { initials: "?" }, templateName: "card.noTemplate" });
  });
});

describe("rememberedTranslate", () => {
  it("makes each text once and answers it again, told apart by its key and its values", () => {
    const asked: string[] = [];
    const remembered = rememberedTranslate((key, values) => {
      asked.push(key);
      return t(key, values);
    });
    const texts = [
      remembered("card.noDates"),
      remembered("card.cheques", { count: 3 }),
      remembered("card.cheques", { count: 3 }),
      remembered("card.cheques", { count: 4 }),
      remembered("card.noDates"),
      remembered("card.created", { date: "6 Mar 2026" }),
    ];
    expect(texts).toEqual([t("card.noDates"), t("card.cheques", { count: 3 }), t("card.cheques", { count: 3 }), t("card.cheques", { count: 4 }), t("card.noDates"), t("card.created", { date: "6 Mar 2026" })]);
    expect(asked).toEqual(["card.noDates", "card.cheques", "card.cheques", "card.created"]);
  });
});
