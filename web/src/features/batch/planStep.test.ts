import { describe, expect, it } from "vitest";
import { buildSchedule, type PlanSeries } from "./plan";
import {
  clampCount,
  clampMonths,
  newOneOff,
  newSeries,
  openedPlan,
  planBatchRows,
  seriesLetter,
  timeline,
  withAddedDate,
  withChosenDates,
  withDates,
} from "./planStep";

const TODAY = "2026-03-15";

describe("plan step", () => {
  it("names series by cycling capitals", () => {
    expect([0, 1, 25, 26, 27, 52].map(seriesLetter)).toEqual(["A", "B", "Z", "A", "B", "A"]);
  });

  it("starts a series and a single cheque today, and opens an empty plan with one series", () => {
    expect(newSeries("s1", TODAY)).toEqual({ id: "s1", count: 12, firstDate: TODAY, frequency: { kind: "monthly" }, amount: "" });
    expect(newOneOff("o1", TODAY)).toEqual({ id: "o1", date: TODAY, amount: "" });
    expect(openedPlan({ series: [], oneOffs: [] }, () => "s1", TODAY).series).toEqual([newSeries("s1", TODAY)]);
    const withOneOff = { series: [], oneOffs: [newOneOff("o1", TODAY)] };
    expect(openedPlan(withOneOff, () => "s1", TODAY)).toBe(withOneOff);
  });

  it.each([
    ["700", 12, 600],
    ["0", 12, 1],
    ["48", 12, 48],
    [" ٢٤ ", 12, 24],
    ["", 7, 7],
    ["1.5", 7, 7],
    ["-3", 7, 7],
  ])("clamps a typed count %j (was %i) to %i", (text, previous, expected) => {
    expect(clampCount(text, previous)).toBe(expected);
  });

  it("clamps the months of every N months to 1–120", () => {
    expect([clampMonths("121", 2), clampMonths("0", 2), clampMonths("6", 2), clampMonths("x", 2)]).toEqual([120, 1, 6, 2]);
  });

  it("switches to chosen dates from the first date (today when it is not valid) and the same date a year on", () => {
    const series = newSeries("s", "2024-02-29");
    expect(withChosenDates(series, TODAY)).toMatchObject({
      firstDate: "2024-02-29",
      frequency: { kind: "custom", dates: ["2024-02-29", "2025-02-28"] },
    });
    expect(withChosenDates({ ...series, firstDate: "" }, TODAY).frequency).toEqual({ kind: "custom", dates: [TODAY, "2027-03-15"] });
    expect(withAddedDate(["2025-01-31", "2025-06-30"], TODAY)).toEqual(["2025-01-31", "2025-06-30", "2026-06-30"]);
    expect(withAddedDate([], TODAY)).toEqual(["2027-03-15"]);
    expect(withDates(series, ["2025-04-01", "2025-09-01"]).firstDate).toBe("2025-04-01");
  });

  it("places timeline ticks by day, with a span of one day when all dates are equal", () => {
    const rows = (list: string[], source = "a") => list.map((date) => ({ date, sourceId: source }));
    expect(timeline(rows(["2025-01-01"]), "a")).toEqual({ ticks: [], years: [] });
    expect(timeline(rows(["2025-01-01", "2025-01-01"]), "a").ticks).toEqual([
      { at: 0, marked: true },
      { at: 0, marked: true },
    ]);
    const spread = timeline([...rows(["2025-01-01", "2025-01-11"], "a"), ...rows(["2025-01-21"], "b")], "a");
    expect(spread.ticks).toEqual([
      { at: 0, marked: true },
      { at: 50, marked: true },
      { at: 100, marked: false },
    ]);
    expect(spread.years).toEqual([]);
  });

  it.each([
    // Six years: every year labelled, 2031 left out beyond 85 %.
    ["2025-06-01", "2031-06-01", [2026, 2027, 2028, 2029, 2030]],
    // Twelve years: every second year, 2036 left out beyond 85 %.
    ["2025-01-01", "2037-06-30", [2026, 2028, 2030, 2032, 2034]],
    ["2025-03-01", "2025-11-01", []],
  ])("labels the years of a timeline from %s to %s", (first, last, years) => {
    const labels = timeline(
      [first, last].map((date) => ({ date, sourceId: "a" })),
      "a",
    ).years;
    expect(labels.map((label) => label.year)).toEqual(years);
    for (const label of labels) expect(label.at).toBeLessThanOrEqual(85);
  });

  it("makes batch rows tagged by series letter and 1×, numbered or not, only from a schedule without issues", () => {
    const series: PlanSeries[] = [
      { ...newSeries("", "2025-02-01"), count: 2, amount: "100" },
      { ...newSeries("b", "2025-01-15"), count: 1, amount: "50" },
    ];
    const oneOffs = [{ id: "o", date: "2025-01-01", amount: "1000" }];
    const schedule = buildSchedule({ series, oneOffs });
    const rows = planBatchRows({ series, oneOffs }, schedule, true)!;
    expect(rows.map((row) => [row.series, row.amount, row.date, row.instalment])).toEqual([
      ["1×", "1000.00", "2025-01-01", { n: 1, total: 4 }],
      ["B", "50.00", "2025-01-15", { n: 2, total: 4 }],
      ["A", "100.00", "2025-02-01", { n: 3, total: 4 }],
      ["A", "100.00", "2025-03-01", { n: 4, total: 4 }],
    ]);
    expect(planBatchRows({ series, oneOffs }, schedule, false)!.every((row) => row.instalment === null)).toBe(true);
    const broken = [{ ...series[0]!, amount: "" }];
    expect(planBatchRows({ series: broken, oneOffs }, buildSchedule({ series: broken, oneOffs }), true)).toBeNull();
    expect(planBatchRows({ series: [], oneOffs: [] }, buildSchedule({ series: [], oneOffs: [] }), true)).toBeNull();
  });
});
