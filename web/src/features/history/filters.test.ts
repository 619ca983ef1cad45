import { afterEach, beforeAll, describe, expect, it } from "vitest";
import type { DbClient } from "@/app/data/dbClient";
import { createHistoryRepo } from "@/app/data/repos/history";
import { insertCheque, migratedDb } from "@/app/data/repos/testing/fixtures";
import {
  activeFilterCount,
  anyFilter,
  defaultFilters,
  filterParamsOnly,
  historyQueryFromFilters,
  isAmountText,
  paramsWithDrafts,
  paramsWithFilters,
  readFilters,
  readPages,
  readTab,
} from "./filters";

const params = (text: string) => new URLSearchParams(text);

describe("the history's address", () => {
  it("reads values out of range as the defaults, and the next change drops their keys", () => {
    const address = params("st=bogus&lang=fr&cf=2024-02-30&ct=2024-02-29&q=Sara&tab=single&n=3&last=b1");
    const filters = readFilters(address);
    expect(filters).toMatchObject({ status: "all", language: "", chequeFrom: "", chequeTo: "2024-02-29", search: "Sara" });

    const next = paramsWithFilters(address, { templateId: "tpl-2" });
    expect(Object.fromEntries(next)).toEqual({ ct: "2024-02-29", q: "Sara", tab: "single", last: "b1", tpl: "tpl-2" });
  });

  it("writes a filter only when it differs from its default and is not empty", () => {
    const next = paramsWithFilters(params("st=void&q=x"), { status: "all", search: "", language: "mixed", amountMin: "10" });
    expect(Object.fromEntries(next)).toEqual({ lang: "mixed", min: "10" });
  });

  it.each([
    ["", 1],
    ["n=3", 3],
    ["n=5000", 1000],
    ["n=x", 1],
    ["n=0", 1],
    ["n=-4", 1],
    ["n=2x", 2],
  ])("reads the page count of %j as %d", (text, pages) => {
    expect(readPages(params(text))).toBe(pages);
  });

  it("opens the single tab only for tab=single", () => {
    expect([readTab(params("tab=single")), readTab(params("tab=Single")), readTab(params(""))]).toEqual(["single", "batches", "batches"]);
  });

  it("applies typed drafts that differ from the address as a change, else copies it", () => {
    const address = params("q=Sa&n=4&last=b1");
    expect(Object.fromEntries(paramsWithDrafts(address, { search: "Sara" }))).toEqual({ q: "Sara", last: "b1" });
    const same = paramsWithDrafts(address, { search: "Sa" });
    expect(same.toString()).toBe(address.toString());
    expect(same).not.toBe(address);
  });

  it("carries only the ten filter keys that are not empty between the screens", () => {
    expect(filterParamsOnly(params("q=a&st=void&tab=single&n=2&last=b1&max=")).toString()).toBe("q=a&st=void");
  });

  it("counts the filters beside the search; any also looks at a search that is not blank", () => {
    expect(activeFilterCount({ ...defaultFilters, search: "x", status: "void", amountMin: "1" })).toBe(2);
    expect([anyFilter({ ...defaultFilters, search: "  " }), anyFilter({ ...defaultFilters, search: " a " })]).toEqual([false, true]);
  });
});

describe("the query of the filters", () => {
  it("maps the status filter, trims the search and drops what is empty", () => {
    const cases: [string, unknown][] = [
      ["all", undefined],
      ["printed", ["printed", "reprinted"]],
      ["reprinted", ["reprinted"]],
      ["exported", ["exported_pdf"]],
      ["draft", ["draft"]],
      ["void", ["void"]],
    ];
    for (const [status, statuses] of cases) expect(historyQueryFromFilters({ ...defaultFilters, status }).statuses).toEqual(statuses);
    expect(historyQueryFromFilters({ ...defaultFilters, search: "  Sara " })).toEqual({ search: "Sara" });
    expect(historyQueryFromFilters(defaultFilters)).toEqual({});
  });

  it.each([
    ["12,5x", false, undefined],
    ["1,250.5", true, 1250.5],
    ["١٢٫٥", true, 12.5],
    ["", true, undefined],
  ])("reads the amount bound %j: valid %s, bound %s", (text, valid, bound) => {
    expect(isAmountText(text)).toBe(valid);
    expect(historyQueryFromFilters({ ...defaultFilters, amountMin: text, amountMax: text })).toEqual(bound === undefined ? {} : { amountMin: bound, amountMax: bound });
  });
});

describe("done-to takes in the whole local day", () => {
  const zone = process.env.TZ;
  let db: DbClient;
  beforeAll(async () => {
    db = await migratedDb();
  });
  afterEach(() => {
    process.env.TZ = zone;
  });

  it.each(["Africa/Cairo", "America/New_York"])("in %s", async (tz) => {
    process.env.TZ = tz;
    await db.execute("DELETE FROM cheques");
    const local = (y: number, m: number, d: number, h: number, min: number) => new Date(y, m - 1, d, h, min).toISOString();
    const printed = [
      ["before", local(2024, 3, 9, 23, 59)],
      ["first", local(2024, 3, 10, 0, 0)],
      ["last", local(2024, 3, 10, 23, 59)],
      ["next", local(2024, 3, 11, 0, 0)],
    ];
    for (const [id, at] of printed) await insertCheque(db, { id: id!, status: "printed", printedAt: at!, createdAt: at! });

    const query = historyQueryFromFilters({ ...defaultFilters, doneFrom: "2024-03-10", doneTo: "2024-03-10" });
    const ids = (await createHistoryRepo(db).page(query)).map((entry) => entry.id).sort();
    expect(ids).toEqual(["first", "last"]);
  });
});
