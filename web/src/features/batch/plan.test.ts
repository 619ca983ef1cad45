import { describe, expect, it } from "vitest";
import { buildSchedule, planAmount, planDate, type InstalmentPlan, type PlanSeries } from "./plan";

const monthly = (id: string, count: number, firstDate: string, amount: string | number): PlanSeries => ({
  id,
  count,
  firstDate,
  frequency: { kind: "monthly" },
  amount,
});

const plan = (changes: Partial<InstalmentPlan>): InstalmentPlan => ({ series: [], oneOffs: [], ...changes });
const dates = (schedule: ReturnType<typeof buildSchedule>) => schedule.rows.map((row) => row.date);

describe("buildSchedule", () => {
  it("merges series and single cheques by date, numbered n of total, with the exact total", () => {
    const schedule = buildSchedule(
      plan({
        series: [monthly("a", 3, "2025-01-31", "1000"), monthly("b", 3, "2025-02-15", 500)],
        oneOffs: [{ id: "down", label: "Down payment", date: "2025-01-01", amount: "5,000" }],
      }),
    );
    expect(schedule.issues).toEqual([]);
    expect(dates(schedule)).toEqual(["2025-01-01", "2025-01-31", "2025-02-15", "2025-02-28", "2025-03-15", "2025-03-31", "2025-04-15"]);
    expect(schedule.rows.map((row) => `${row.n}/${row.total} ${row.sourceId} ${row.amount}`)).toEqual([
      "1/7 down 5000.00",
      "2/7 a 1000.00",
      "3/7 b 500.00",
      "4/7 a 1000.00",
      "5/7 b 500.00",
      "6/7 a 1000.00",
      "7/7 b 500.00",
    ]);
    expect(schedule.rows[0]).toMatchObject({ sourceLabel: "Down payment", overridden: false });
    expect(schedule.rows[1]).not.toHaveProperty("sourceLabel");
    expect(schedule.total).toBe("9500.00");
  });

  it("keeps the first date's day through short months, leap years included, for every step", () => {
    const run = (firstDate: string, frequency: PlanSeries["frequency"], count: number) =>
      dates(buildSchedule(plan({ series: [{ id: "s", count, firstDate, frequency, amount: "1" }] })));
    expect(run("2024-01-31", { kind: "monthly" }, 5)).toEqual(["2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"]);
    expect(run("2025-08-31", { kind: "quarterly" }, 3)).toEqual(["2025-08-31", "2025-11-30", "2026-02-28"]);
    expect(run("2024-02-29", { kind: "annual" }, 3)).toEqual(["2024-02-29", "2025-02-28", "2026-02-28"]);
    expect(run("2025-03-31", { kind: "semiannual" }, 2)).toEqual(["2025-03-31", "2025-09-30"]);
    expect(run("2025-01-15", { kind: "everyNMonths", n: 5 }, 3)).toEqual(["2025-01-15", "2025-06-15", "2025-11-15"]);
  });

  it("keeps rows of one date in the order of their sources: series in order, then single cheques", () => {
    const schedule = buildSchedule(
      plan({
        series: [monthly("", 1, "2025-03-01", "1"), monthly("b", 2, "2025-02-01", "2")],
        oneOffs: [{ id: "", date: "2025-03-01", amount: "3" }],
      }),
    );
    expect(schedule.rows.map((row) => `${row.date} ${row.sourceId}`)).toEqual([
      "2025-02-01 b",
      "2025-03-01 series#1",
      "2025-03-01 b",
      "2025-03-01 oneOff#1",
    ]);
  });

  it("adds exactly: three cheques of 0.10 make 0.30", () => {
    expect(buildSchedule(plan({ series: [monthly("s", 3, "2025-01-01", "0.1")] })).total).toBe("0.30");
  });

  it("reports every problem of a source and gives it no rows, while good sources still give theirs", () => {
    const schedule = buildSchedule(
      plan({
        series: [
          monthly("good", 2, "2025-01-01", "100"),
          monthly("zero", 0, "2025-01-01", "100"),
          { id: "bad", count: 2.5, firstDate: "2025-02-30", frequency: { kind: "weekly" } as never, amount: "-5" },
        ],
        oneOffs: [{ id: "o", date: "tomorrow", amount: "1,500.005" }],
      }),
    );
    expect(schedule.rows.map((row) => row.sourceId)).toEqual(["good", "good"]);
    expect(schedule.total).toBe("200.00");
    expect(schedule.issues).toEqual([
      { sourceId: "zero", code: "count", message: "zero: number of cheques must be a whole number from 1 to 1200" },
      { sourceId: "bad", code: "count", message: "bad: unknown frequency" },
      { sourceId: "bad", code: "count", message: "bad: number of cheques must be a whole number from 1 to 1200" },
      { sourceId: "bad", code: "date", message: "bad: first date is not a valid YYYY-MM-DD date" },
      { sourceId: "bad", code: "amount", message: "bad: amount must be a number of at least 0" },
      { sourceId: "o", code: "date", message: "o: date is not a valid YYYY-MM-DD date" },
      { sourceId: "o", code: "amount", message: "o: amount must be a number of at least 0" },
    ]);
  });

  it.each([0, 121, 2.5, "3"])("refuses every N months with n = %j", (n) => {
    const schedule = buildSchedule(
      plan({ series: [{ id: "", count: 3, firstDate: "2025-01-01", frequency: { kind: "everyNMonths", n } as never, amount: "1" }] }),
    );
    expect(schedule.rows).toEqual([]);
    expect(schedule.issues).toEqual([
      { sourceId: "series#1", code: "count", message: 'series#1: "every N months" needs a whole number N from 1 to 120' },
    ]);
  });

  it("stops a series that runs past the year 9999 and gives none of its rows", () => {
    const schedule = buildSchedule(plan({ series: [monthly("s", 1200, "9950-01-01", "1")] }));
    expect(schedule.rows).toEqual([]);
    expect(schedule.issues).toEqual([{ sourceId: "s", code: "date", message: "s: the series runs past the year 9999" }]);
    // The last month that still fits.
    expect(dates(buildSchedule(plan({ series: [monthly("s", 2, "9999-11-30", "1")] })))).toEqual(["9999-11-30", "9999-12-30"]);
  });

  it("takes chosen dates in the order given and checks each of them", () => {
    const custom = (list: unknown) =>
      buildSchedule(plan({ series: [{ id: "c", count: 0, firstDate: "", frequency: { kind: "custom", dates: list } as never, amount: "10" }] }));
    expect(dates(custom(["2025-05-01", "\u200E2025-01-01", "2025-03-01"]))).toEqual(["2025-01-01", "2025-03-01", "2025-05-01"]);

    const badSecond = custom(["2025-01-01", "2025-13-01", "2025-03-01"]);
    expect(badSecond.rows).toEqual([]);
    expect(badSecond.issues).toEqual([{ sourceId: "c", code: "custom-dates", message: "c: custom date #2 is not a valid YYYY-MM-DD date" }]);

    expect(custom([]).issues).toEqual([{ sourceId: "c", code: "custom-dates", message: "c: custom frequency needs at least one date" }]);
    expect(custom(undefined).issues.map((issue) => issue.code)).toEqual(["custom-dates"]);

    const tooMany = custom(Array.from({ length: 1201 }, () => "2025-01-01"));
    expect(tooMany.rows).toEqual([]);
    expect(tooMany.issues).toEqual([{ sourceId: "c", code: "count", message: "c: a series can have at most 1200 cheques" }]);
    expect(custom(Array.from({ length: 1200 }, () => "2025-01-01")).rows).toHaveLength(1200);
  });

  it("applies overrides by row number without re-sorting, and reports the ones it cannot apply", () => {
    const eight = plan({
      series: [monthly("s", 8, "2025-01-10", "100")],
      overrides: {
        "2": { amount: "250.50" },
        "3": { date: "2024-12-01", amount: "" },
        "4": { amount: "", date: "  " },
        "5": { amount: "1.005", date: "2025-05-11" },
        "9": { amount: "1" },
        "x": { date: "2025-01-01" },
      },
    });
    const schedule = buildSchedule(eight);
    expect(schedule.rows.map((row) => `${row.n} ${row.date} ${row.amount} ${row.overridden}`)).toEqual([
      "1 2025-01-10 100.00 false",
      "2 2025-02-10 250.50 true",
      "3 2024-12-01 100.00 true",
      "4 2025-04-10 100.00 false",
      "5 2025-05-11 100.00 true",
      "6 2025-06-10 100.00 false",
      "7 2025-07-10 100.00 false",
      "8 2025-08-10 100.00 false",
    ]);
    expect(schedule.total).toBe("950.50");
    expect(schedule.issues).toEqual([
      { sourceId: "row:5", code: "override", message: "row 5: amount must be a number of at least 0" },
      { sourceId: "row:9", code: "override", message: "row 9: no such row (the schedule has 8 rows)" },
      { sourceId: "row:x", code: "override", message: "row x: no such row (the schedule has 8 rows)" },
    ]);
  });

  it.each([null, 42, "plan", [], { series: "x", oneOffs: { a: 1 } }, { series: [null, 7] }])("never throws on %j", (input) => {
    const schedule = buildSchedule(input);
    expect(schedule.rows).toEqual([]);
    expect(schedule.total).toBe("0.00");
  });
});

describe("planAmount and planDate", () => {
  it.each([
    ["1 500", "1500.00"],
    ["1,500.50", "1500.50"],
    ["1\u00A0500", "1500.00"],
    ["12'345'678.9", "12345678.90"],
    ["١٬٥٠٠٫٥", "1500.50"],
    ["۲۵۰۰۰", "25000.00"],
    ["\u200F1500\u202C ", "1500.00"],
    ["1,500.000", "1500.00"],
    [".5", "0.50"],
    ["0", "0.00"],
    [12.5, "12.50"],
    [0.1 + 0.2, "0.30"],
  ])("reads %j as %s", (input, expected) => {
    expect(planAmount(input)).toBe(expected);
  });

  it.each(["1,500.005", "-5", "1,50", "1,5000", "12,5", "", ".", "-", "1.2.3", "5 EGP", -5, Number.NaN, Infinity, null, {}])(
    "refuses %j",
    (input) => {
      expect(planAmount(input)).toBeNull();
    },
  );

  it("reads real dates only, with invisible marks removed", () => {
    expect(planDate("\u200E2025-02-28\u200F")).toBe("2025-02-28");
    expect(planDate("2025-02-29")).toBeNull();
    expect(planDate("28/02/2025")).toBeNull();
    expect(planDate(20250228)).toBeNull();
  });
});
