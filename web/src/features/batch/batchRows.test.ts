import { describe, expect, it } from "vitest";
import { editRow, mergeRows, newRowId, rowLanguage, rowsFromSchedule, rowsFromSheet, toBatchValues, type BatchRow } from "./batchRows";
import type { ExtractedRow } from "./extractRows";

const extracted = (sourceRow: number, values: Record<string, string>, issues: ExtractedRow["issues"] = []): ExtractedRow => ({
  sourceRow,
  values,
  issues,
});

describe("making rows", () => {
  it("gives each sheet row its origin, fields, language and position", () => {
    const rows = rowsFromSheet([
      extracted(2, { payee: "Sara", amount: "1500.00", date: "2026-04-01", language: "Arabic", "field:memo": "Rent" }, ["date-order-swapped"]),
      extracted(3, { payee: "", amount: "", date: "" }),
    ]);
    expect(rows[0]).toMatchObject({
      origin: "s2|Sara|1500.00|2026-04-01",
      sourceRow: 2,
      series: null,
      language: "ar",
      fields: { memo: "Rent" },
      instalment: { n: 1, total: 2 },
      importIssues: ["date-order-swapped"],
      edited: [],
      status: "pending",
      chequeId: null,
    });
    expect(rows[1]).toMatchObject({ origin: "s3|||", language: null, fields: {}, instalment: { n: 2, total: 2 } });
    expect(new Set(rows.map((row) => row.id)).size).toBe(2);
  });

  it("gives each schedule row a plan origin and its tag", () => {
    const [row] = rowsFromSchedule([{ n: 3, total: 8, date: "2026-05-01", amount: "250.00", sourceId: "s", sourceIndex: 2, overridden: false }], false, () => "A");
    expect(row).toMatchObject({ origin: "gs#2", series: "A", payee: "", instalment: null, sourceRow: null });
  });

  it("makes ids unique even within one millisecond", () => {
    expect(newRowId(1000)).not.toBe(newRowId(1000));
    expect(newRowId(1000)).toMatch(/^rrs[0-9a-z]+$/);
  });

  it.each([
    ["Arabic", "ar"],
    [" ARA ", "ar"],
    ["ar-EG", "ar"],
    ["عربي", "ar"],
    ["العربية", "ar"],
    ["English", "en"],
    ["eng", "en"],
    ["انجليزي", "en"],
    ["إنجليزي", "en"],
    ["الإنجليزية", "en"],
    ["أحمد", "ar"],
    ["Français", "en"],
    ["", null],
    ["  ", null],
    ["12", null],
  ])("reads the language cell %j as %j", (text, expected) => {
    expect(rowLanguage(text)).toBe(expected);
  });
});

function row(changes: Partial<BatchRow>): BatchRow {
  return {
    id: newRowId(),
    origin: "o",
    sourceRow: 1,
    series: null,
    payee: "",
    amount: "",
    date: "",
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

describe("mergeRows", () => {
  it("lends status, cheque and edited values by origin, keeps what printed rows say, and drops the drafts no row took over", () => {
    const old = [
      row({ origin: "a", sourceRow: 2, payee: "Typed", fields: { memo: "typed", ref: "old" }, edited: ["payee", "field:memo"], chequeId: "c1" }),
      row({ origin: "b", sourceRow: 3, payee: "B", chequeId: "c2" }),
      row({ origin: "c", sourceRow: 4, payee: "C", status: "printed", chequeId: "c3", fields: { memo: "as printed" }, instalment: { n: 3, total: 5 } }),
      row({ origin: "d", sourceRow: 5, payee: "D", status: "sent", chequeId: "c4" }),
      row({ origin: "e", sourceRow: 6, payee: "E" }),
    ];
    const fresh = [
      row({ id: "n1", origin: "a", sourceRow: 2, payee: "Sheet", fields: { memo: "sheet", ref: "new" } }),
      row({ id: "n3", origin: "c", sourceRow: 4, payee: "C", fields: { memo: "remapped" }, instalment: { n: 3, total: 9 } }),
      row({ id: "n9", origin: "z", sourceRow: 7, payee: "Z" }),
    ];
    const { rows, dropped, matched } = mergeRows(old, fresh);
    expect(matched).toBe(2);
    // The sent row no new row took over stays where it stood: it awaits the user's word.
    expect(rows.map((r) => r.id)).toEqual(["n1", "n3", old[3]!.id, "n9"]);
    expect(rows[0]).toMatchObject({ payee: "Typed", fields: { memo: "typed", ref: "new" }, chequeId: "c1", edited: ["payee", "field:memo"] });
    expect(rows[1]).toMatchObject({ status: "printed", chequeId: "c3", fields: { memo: "as printed" }, instalment: { n: 3, total: 5 } });
    expect(rows[2]).toMatchObject({ status: "sent", chequeId: "c4" });
    expect(rows[3]).toMatchObject({ chequeId: null, status: "pending" });
    // c2 was a draft nobody kept; c3 is printed and c4 at the printer: both stay.
    expect(dropped).toEqual(["c2"]);
  });

  it("finds a printed row whose sheet row moved by what it says, and keeps a printed row gone from the sheet", () => {
    const sheet = (sourceRow: number, payee: string, status: BatchRow["status"] = "pending", chequeId: string | null = null) =>
      row({ origin: `s${sourceRow}|${payee}|100.00|2026-05-01`, sourceRow, payee, amount: "100.00", date: "2026-05-01", status, chequeId });
    const old = [sheet(2, "Sara", "printed", "c1"), sheet(3, "Omar", "printed", "c2"), sheet(4, "Mona", "pending", "c3")];
    // A row inserted at the top moves every row down; Omar's row was deleted from the sheet.
    const fresh = [sheet(2, "New"), sheet(3, "Sara"), sheet(5, "Mona")];
    const { rows, dropped } = mergeRows(old, fresh);
    expect(rows.map((r) => [r.payee, r.status, r.chequeId, r.sourceRow])).toEqual([
      ["New", "pending", null, 2],
      ["Omar", "printed", "c2", 3],
      ["Sara", "printed", "c1", 3],
      ["Mona", "pending", null, 5],
    ]);
    expect(dropped).toEqual(["c3"]);
  });

  it("treats rows none of which take over an old row as another batch: its printed rows leave, its drafts go", () => {
    const old = [row({ origin: "a", payee: "A", status: "printed", chequeId: "c1" }), row({ origin: "b", payee: "B", chequeId: "c2" })];
    const { rows, dropped, matched } = mergeRows(old, [row({ id: "n1", origin: "x", payee: "X" })]);
    expect(matched).toBe(0);
    expect(rows.map((r) => r.id)).toEqual(["n1"]);
    expect(dropped).toEqual(["c2"]);
  });

  it("keeps an edited amount and date over the sheet's, without their import issues", () => {
    const old = [row({ origin: "a", amount: "1500.00", date: "2026-04-02", edited: ["amount", "date"] })];
    const fresh = [row({ origin: "a", amount: "", date: "2026-02-04", importIssues: ["amount-decimals", "date-order-swapped", "cell-error"] })];
    expect(mergeRows(old, fresh).rows[0]).toMatchObject({ amount: "1500.00", date: "2026-04-02", importIssues: ["cell-error"] });
  });

  it("lets each old row lend itself once", () => {
    const { rows, dropped } = mergeRows([row({ origin: "a", chequeId: "c1" })], [row({ origin: "a" }), row({ origin: "a" })]);
    expect(rows.map((r) => r.chequeId)).toEqual(["c1", null]);
    expect(dropped).toEqual([]);
  });
});

describe("editRow", () => {
  const base = row({ amount: "10.00", date: "2026-01-01", importIssues: ["amount-ambiguous-separator", "date-order-swapped"], fields: { a: "1" } });

  it.each([
    ["date", " 2026-10-01 ", { change: { date: "2026-10-01", edited: ["date"], importIssues: ["amount-ambiguous-separator"] } }],
    ["date", "01/10/2026", { refused: "date" }],
    ["date", "2026-02-30", { refused: "date" }],
    ["amount", "250,000.50", { change: { amount: "250000.50", edited: ["amount"], importIssues: ["date-order-swapped"] } }],
    ["amount", "١٢٫٥", { change: { amount: "12.50", edited: ["amount"], importIssues: ["date-order-swapped"] } }],
    ["amount", "1.505", { refused: "decimals" }],
    ["amount", "twelve", { refused: "amount" }],
    ["amount", "-5", { refused: "amount" }],
    ["payee", "  Omar ", { change: { payee: "  Omar ", edited: ["payee"] } }],
    ["field:b", "x", { change: { fields: { a: "1", b: "x" }, edited: ["field:b"] } }],
  ] as const)("edits %s with %j", (key, text, expected) => {
    expect(editRow(base, key, text)).toEqual(expected);
  });

  it("adds a key to edited once, and refuses printed rows", () => {
    expect(editRow(row({ edited: ["payee"] }), "payee", "x")).toEqual({ change: { payee: "x", edited: ["payee"] } });
    expect(editRow(row({ status: "printed" }), "payee", "x")).toEqual({ refused: "printed" });
  });
});

describe("toBatchValues", () => {
  it("fills blanks from the defaults and normalises the amount", () => {
    const defaults = { payee: "  Default Co ", fields: { memo: "Rent", ref: "R-1" } };
    const values = toBatchValues(
      row({ payee: "  ", amount: "1500", date: "2026-04-01", fields: { memo: "  ", ref: "R-9" }, instalment: { n: 2, total: 5 } }),
      defaults,
    );
    expect(values).toEqual({
      payee: "Default Co",
      amount: "1500.00",
      date: "2026-04-01",
      fields: { memo: "Rent", ref: "R-9" },
      overrides: {},
      instalment: { n: 2, total: 5 },
    });
    expect(toBatchValues(row({ payee: " Sara ", amount: "n/a" }), defaults)).toMatchObject({ payee: "Sara", amount: "" });
  });
});
