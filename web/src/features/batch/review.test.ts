import { describe, expect, it } from "vitest";
import { createChequesRepo } from "@/app/data/repos/cheques";
import { chequeValues, migratedDb, sampleSnapshot, steppingClock } from "@/app/data/repos/testing/fixtures";
import { withTemplateLanguage } from "@/app/model/language";
import type { ChequeStatus } from "@/app/model/cheque";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { defaultWordsStyles } from "@/app/model/words";
import { toBatchValues, type BatchDefaults, type BatchRow } from "./batchRows";
import {
  duplicateOf,
  filterEntries,
  isBlocked,
  isFriday,
  loadPrintedKeys,
  reviewBatch,
  reviewCounts,
  reviewFilters,
  reviewWarnings,
  type ReviewContext,
  type ReviewWarning,
} from "./review";

const TODAY = "2026-05-13";

function row(changes: Partial<BatchRow> = {}): BatchRow {
  return {
    id: "r1",
    origin: "o",
    sourceRow: 2,
    series: null,
    payee: "Sara",
    amount: "100.00",
    date: TODAY,
    language: null,
    fields: {},
    instalment: null,
    importIssues: [],
    edited: [],
    status: "pending",
    chequeId: null,
    ...changes,
  };
}

const noDefaults: BatchDefaults = { payee: "", fields: {} };
const context = (changes: Partial<ReviewContext> = {}): ReviewContext => ({
  hasPayeeField: true,
  today: TODAY,
  overflow: false,
  keepClear: false,
  duplicate: false,
  importIssues: [],
  ...changes,
});

describe("reviewWarnings", () => {
  it.each<[string, Partial<BatchRow>, BatchDefaults, Partial<ReviewContext>, ReviewWarning[]]>([
    ["a clean row", {}, noDefaults, {}, []],
    ["no payee", { payee: "  " }, noDefaults, {}, ["payee"]],
    ["the default payee fills the blank", { payee: "  " }, { payee: "Builder Co", fields: {} }, {}, []],
    ["no payee field on the template", { payee: "" }, noDefaults, { hasPayeeField: false }, []],
    ["yesterday", { date: "2026-05-12" }, noDefaults, {}, ["pastDate"]],
    ["no date", { date: "" }, noDefaults, {}, ["date"]],
    ["zero", { amount: "0" }, noDefaults, {}, ["zero"]],
    ["negative", { amount: "-5.00" }, noDefaults, {}, ["negative"]],
    ["the largest amount in words", { amount: "999999999999.99" }, noDefaults, {}, []],
    ["one trillion", { amount: "1000000000000.00" }, noDefaults, {}, ["tooLarge"]],
    ["no amount", { amount: "" }, noDefaults, {}, ["amount"]],
    ["an amount cell that cannot be read", { amount: "" }, noDefaults, { importIssues: ["amount-invalid"] }, ["amountUnread"]],
    ["an unreadable cell typed over by hand", { amount: "1200" }, noDefaults, { importIssues: ["amount-invalid"] }, []],
    ["more decimals in the sheet", { amount: "" }, noDefaults, { importIssues: ["amount-decimals"] }, ["decimals"]],
    ["an ambiguous separator", { amount: "1.50" }, noDefaults, { importIssues: ["amount-ambiguous-separator"] }, ["ambiguous"]],
    ["a swapped date", { date: "2026-12-05" }, noDefaults, { importIssues: ["date-order-swapped"] }, ["import"]],
    ["an unreadable date", { date: "" }, noDefaults, { importIssues: ["date-invalid"] }, ["date", "import"]],
    ["covered issues only", { amount: "" }, noDefaults, { importIssues: ["amount-missing", "date-missing"] }, ["amount"]],
    ["overflow, keep-clear and duplicate", {}, noDefaults, { overflow: true, keepClear: true, duplicate: true }, ["overflow", "duplicate", "keepClear"]],
    ["sent before and never answered for", {}, noDefaults, { duplicateSent: true }, ["duplicateSent"]],
    ["printed wins over sent", {}, noDefaults, { duplicate: true, duplicateSent: true }, ["duplicate"]],
    [
      "danger before warning, each in the order found",
      { payee: "", amount: "0", date: "2020-01-01" },
      noDefaults,
      { keepClear: true, duplicate: true, importIssues: ["cell-error"] },
      ["duplicate", "payee", "zero", "pastDate", "keepClear", "import"],
    ],
  ])("%s", (_, changes, defaults, ctx, expected) => {
    expect(reviewWarnings(toBatchValues(row(changes), defaults), context(ctx))).toEqual(expected);
  });
});

describe("isBlocked", () => {
  it.each<[ReviewWarning[], boolean]>([
    [[], false],
    [["overflow"], true],
    [["amount"], true],
    [["amountUnread"], true],
    [["decimals"], true],
    [["zero"], true],
    [["negative"], true],
    // Readable and above zero: the words are the template's business, the figures still print.
    [["tooLarge"], false],
    [["ambiguous", "duplicate", "duplicateSent", "date", "payee"], false],
  ])("%j blocks: %s", (warnings, expected) => {
    expect(isBlocked(warnings)).toBe(expected);
  });
});

describe("duplicates", () => {
  it("finds cheques printed or reprinted with the same payee, amount and date, but never a printed row itself", async () => {
    const db = await migratedDb();
    const cheques = createChequesRepo(db, steppingClock());
    const save = async (payee: string, amount: string, status: ChequeStatus, printedAt: string | null = null) => {
      const cheque = await cheques.create({ templateId: "tpl-1", snapshot: sampleSnapshot(), values: chequeValues(payee, amount, TODAY), status });
      if (printedAt) await cheques.setStatus(cheque.id, status, { printedAt, printerName: "Default" });
      return cheque;
    };
    const own = await save("Sara", "1500.00", "printed", "2026-05-10T08:00:00.000Z");
    await save("Omar", "20.00", "reprinted");
    await save("Lina", "30.00", "draft");
    await save("Hana", "40.00", "exported_pdf");

    const printed = await loadPrintedKeys(cheques);
    const of = (changes: Partial<BatchRow>) => {
      const r = row(changes);
      return duplicateOf(r, toBatchValues(r, noDefaults), printed);
    };
    expect(of({ payee: "Sara", amount: "1500" })).toEqual({ at: "2026-05-10T08:00:00.000Z", sent: false });
    expect(of({ payee: "Sara", amount: "1500", status: "printed", chequeId: own.id })).toBeNull();
    expect(of({ payee: "Sara", amount: "1500.01" })).toBeNull();
    expect(of({ payee: "Sara", amount: "1500", date: "2026-05-14" })).toBeNull();
    // A reprint without a printing time is remembered by when it was made.
    expect(of({ payee: "Omar", amount: "20" })).toEqual({ at: "2026-03-01T09:00:01.000Z", sent: false });
    expect(of({ payee: "Lina", amount: "30" })).toBeNull();
    expect(of({ payee: "Hana", amount: "40" })).toBeNull();
  });

  it("counts drafts sent to a printer and never answered for, after a restart too, but not a row's own or one answered for", async () => {
    const db = await migratedDb();
    const cheques = createChequesRepo(db, steppingClock());
    const sendDraft = (payee: string, at: string, batchId: string | null = "b1") =>
      cheques.create({
        templateId: "tpl-1",
        batchId,
        snapshot: sampleSnapshot(),
        values: chequeValues(payee, "75.00", TODAY),
        status: "draft",
        sent: { at, printerName: "Default" },
      });
    const waiting = await sendDraft("Sara", "2026-05-12T08:00:00.000Z");
    const single = await sendDraft("Omar", "2026-05-12T09:00:00.000Z", null);
    const answered = await sendDraft("Lina", "2026-05-12T10:00:00.000Z");
    await cheques.releaseSent([answered.id]);
    await cheques.create({ templateId: "tpl-1", snapshot: sampleSnapshot(), values: chequeValues("Hana", "75.00", TODAY), status: "draft" });
    const printedToo = await sendDraft("Nour", "2026-05-12T11:00:00.000Z");
    await cheques.create({ templateId: "tpl-1", snapshot: sampleSnapshot(), values: chequeValues("Nour", "75", TODAY), status: "printed", printedAt: "2026-05-01T07:00:00.000Z" });
    // What a start does before any screen reads: the drafts at a printer outlive it.
    await cheques.removeAbandonedDrafts();

    const printed = await loadPrintedKeys(cheques);
    const of = (changes: Partial<BatchRow>) => {
      const r = row({ amount: "75", ...changes });
      return duplicateOf(r, toBatchValues(r, noDefaults), printed);
    };
    expect(of({ payee: "Sara" })).toEqual({ at: "2026-05-12T08:00:00.000Z", sent: true });
    expect(of({ payee: "Omar" })).toEqual({ at: "2026-05-12T09:00:00.000Z", sent: true });
    expect(of({ payee: "Sara", chequeId: waiting.id })).toBeNull();
    expect(of({ payee: "Sara", status: "sent", chequeId: waiting.id })).toBeNull();
    expect(of({ payee: "Lina" })).toBeNull();
    expect(of({ payee: "Hana" })).toBeNull();
    expect(of({ payee: "Nour", chequeId: printedToo.id })).toEqual({ at: "2026-05-01T07:00:00.000Z", sent: false });
    expect((await cheques.get(single.id))?.status).toBe("draft");
  });
});

describe("Fridays and filters", () => {
  it.each([
    ["2026-05-01", true],
    ["2026-05-02", false],
    ["0050-01-07", true],
    ["", false],
  ])("%s is a Friday: %s", (date, expected) => {
    expect(isFriday(date)).toBe(expected);
  });

  it("counts rows needing attention and offers the Fridays filter only when some row falls on one", () => {
    const entry = (id: string, warnings: ReviewWarning[], friday: boolean, status: BatchRow["status"] = "pending") => ({
      row: row({ id, status }),
      warnings,
      friday,
    });
    const entries = [entry("a", [], false), entry("b", ["payee"], true), entry("c", ["pastDate"], false, "printed"), entry("d", ["zero"], false)];
    expect(reviewCounts(entries)).toEqual({ all: 4, attention: 2, fridays: 1 });
    expect(reviewFilters(reviewCounts(entries))).toEqual(["all", "attention", "fridays"]);
    expect(filterEntries(entries, "attention").map((e) => e.row.id)).toEqual(["b", "d"]);
    expect(filterEntries(entries, "fridays").map((e) => e.row.id)).toEqual(["b"]);

    const noFriday = entries.map((e) => ({ ...e, friday: false }));
    expect(reviewFilters(reviewCounts(noFriday))).toEqual(["all", "attention"]);
    expect(filterEntries(noFriday, "fridays")).toHaveLength(4);
  });
});

describe("reviewBatch", () => {
  const words = { defaultCurrency: "EGP" as const, wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } } };
  /** Every character 0.2 mm per point wide. */
  const measure = (text: string, font: { sizePt: number }) => text.length * font.sizePt * 0.2;

  it("renders each row with its run's snapshot and flags overflow, keep-clear, duplicates and Fridays", () => {
    const template = withTemplateLanguage(sampleTemplate(), "en");
    const entries = reviewBatch({
      rows: [
        row({ id: "a", payee: "Sara", date: "2026-05-01" }),
        row({ id: "b", payee: "x".repeat(400), date: TODAY }),
        row({ id: "c", payee: "", language: "ar", date: TODAY }),
      ],
      defaults: { payee: "أحمد", fields: {} },
      template,
      run: "template",
      interfaceLanguage: "en",
      words,
      measure,
      today: TODAY,
      printed: new Map([
        ["Sara|100|2026-05-01", { printedAt: "2026-04-30T10:00:00.000Z", sent: [] }],
        ["أحمد|100|2026-05-13", { printedAt: null, sent: [{ chequeId: "elsewhere", at: "2026-05-12T10:00:00.000Z" }] }],
      ]),
    });
    expect(entries.map((e) => [e.row.id, e.warnings, e.friday, e.snapshot.run])).toEqual([
      ["a", ["duplicate", "pastDate"], true, "en"],
      ["b", ["overflow"], false, "en"],
      ["c", ["duplicateSent"], false, "ar"],
    ]);
    expect(entries[0]!.duplicateAt).toBe("2026-04-30T10:00:00.000Z");
    expect(entries[2]!.duplicateAt).toBe("2026-05-12T10:00:00.000Z");
    expect(entries[2]!.values.payee).toBe("أحمد");

    const crowded = { ...template, keepClear: [{ x: 0, y: 0, w: 175, h: 80 }] };
    const [blocked] = reviewBatch({
      rows: [row()],
      defaults: noDefaults,
      template: crowded,
      run: "en",
      interfaceLanguage: "en",
      words,
      measure,
      today: TODAY,
      printed: new Map(),
    });
    expect(blocked!.warnings).toEqual(["keepClear"]);
  });
});

