import { describe, expect, it } from "vitest";
import {
  budgetSpent,
  chargeAgain,
  chargeOf,
  fitText,
  newFitBudget,
  ordinaryTogether,
  shrinkSizes,
  spendInk,
  textCost,
  type FitRequest,
  type FitResult,
  type MeasureFont,
} from "./fit";
import type { FieldFont, FitOptions, Zone } from "./template";

const NBSP = "\u00A0";

/** Every code unit is 0.2 mm per point wide: at 10 pt a character is 2 mm. */
function fakeMeasurer() {
  const calls: { text: string; font: MeasureFont }[] = [];
  const measure = (text: string, font: MeasureFont) => {
    calls.push({ text, font });
    return text.length * font.sizePt * 0.2;
  };
  return { measure, calls };
}

const font: FieldFont = { family: "Noto Sans", sizePt: 10, weight: 400, color: "#000000", letterSpacing: 0 };
const fit: FitOptions = { minSizePt: 7, shrink: true, condenseTo: 0.85, wrapZones: true, stack: false };
const zone = (w: number, h = 7, y = 0): Zone => ({ x: 0, y, w, h });

function request(text: string, overrides: Partial<FitRequest> = {}): FitRequest {
  return {
    text,
    zones: [zone(20)],
    font,
    fit,
    fillChar: "",
    measure: fakeMeasurer().measure,
    order: "shrinkFirst",
    ...overrides,
  };
}

const texts = (result: FitResult) => result.zones.map((z) => z.lines.map((line) => line.text));

describe("shrinkSizes", () => {
  it.each<[number, number, number, number | undefined, number | undefined]>([
    [11, 11, 0, undefined, undefined],
    [11, 12, 0, undefined, undefined],
    [11, 7, 16, 10.75, 7],
    [10, 9.9, 1, 9.9, 9.9],
    [72, 6, 132, 71.5, 6],
    [300, 6, 196, 298.5, 6],
  ])("from %d to %d pt: %i sizes, %o down to %o", (natural, min, count, first, last) => {
    const sizes = shrinkSizes(natural, min);
    expect(sizes).toHaveLength(count);
    expect(sizes[0]).toBe(first);
    expect(sizes.at(-1)).toBe(last);
    expect(sizes).not.toContain(natural);
  });

  it("steps by a quarter point and rounds to three decimals", () => {
    expect(shrinkSizes(11, 7).slice(0, 4)).toEqual([10.75, 10.5, 10.25, 10]);
    expect(shrinkSizes(10.1, 9.6)).toEqual([9.85, 9.6]);
  });
});

describe("textCost and spendInk", () => {
  it.each<[string, number]>([
    ["", 1],
    ["abc", 4],
    ["a1", 3 + 16],
    ["a 1", 4 + 16],
    ["ab12ab", 7 + 32],
    ["مائة", 5],
    ["a\u0628", 3 + 16],
    ["٣", 2],
    ["× ÷", 4],
    ["€", 2],
    ["\u2066", 2 + 99],
    ["😀", 3 + 2 * 99],
  ])("%o costs %i", (text, cost) => {
    expect(textCost(text)).toBe(cost);
  });

  it("charges a crossing's text and refuses once the budget is spent", () => {
    const budget = newFitBudget();
    expect(spendInk(budget, "A/C Payee")).toBe(true);
    expect(budget).toMatchObject({ work: 2_000_000 - 10, ink: 250_000 - 29 });
    budget.ink = 10;
    expect(spendInk(budget, "A/C Payee")).toBe(false);
    expect(budgetSpent(budget)).toBe(true);
    const work = budget.work;
    expect(spendInk(budget, "x")).toBe(false);
    expect(budget.work).toBe(work);
  });
});

describe("fitText", () => {
  it("fits at the natural size in the first zone and leaves the second empty", () => {
    const result = fitText(request("ten chars!", { zones: [zone(20), zone(20, 7, 10)] }));
    expect(result).toMatchObject({ sizePt: 10, scaleX: 1, tactic: "natural", overflow: false });
    expect(texts(result)).toEqual([["ten chars!"], []]);
    expect(result.zones[0]?.lines[0]?.widthMm).toBe(20);
    expect(result.lineHeightMm).toBeCloseTo((10 * 1.2 * 25.4) / 72, 12);
  });

  it("shrinks within the first zone before wrapping when shrink comes first, and wraps first otherwise", () => {
    const zones = [zone(20), zone(20, 7, 10)];
    // 12 characters: 24 mm at 10 pt, 20.4 mm at 8.5 pt, 19.8 mm at 8.25 pt.
    const text = "twelve chars";
    const shrinkFirst = fitText(request(text, { zones, order: "shrinkFirst" }));
    expect(shrinkFirst).toMatchObject({ tactic: "shrink", sizePt: 8.25, scaleX: 1, overflow: false });
    expect(texts(shrinkFirst)).toEqual([[text], []]);

    const wrapFirst = fitText(request(text, { zones, order: "wrapFirst" }));
    expect(wrapFirst).toMatchObject({ tactic: "wrap", sizePt: 10, scaleX: 1, overflow: false });
    expect(texts(wrapFirst)).toEqual([["twelve"], ["chars"]]);
  });

  it("wraps over all zones only after shrinking and condensing the first zone failed", () => {
    const zones = [zone(20), zone(20, 7, 10)];
    // 19 characters need 26.6 mm at 7 pt: too wide for one zone even at 0.85.
    const result = fitText(request("abcdefghi jklmnopqr", { zones, order: "shrinkFirst" }));
    expect(result).toMatchObject({ tactic: "wrap", sizePt: 10, scaleX: 1 });
    expect(texts(result)).toEqual([["abcdefghi"], ["jklmnopqr"]]);
  });

  it("condenses at the minimum size and reports the widest scale that fits every line", () => {
    // 15 characters at 7 pt: 21 mm in a 20 mm zone.
    const result = fitText(request("fifteen letters", { zones: [zone(20)] }));
    expect(result).toMatchObject({ tactic: "condense", sizePt: 7, overflow: false });
    expect(result.scaleX).toBeCloseTo(20 / 21, 12);
    expect(texts(result)).toEqual([["fifteen letters"]]);
  });

  it("has only the natural and wrap tactics with shrink off and condenseTo 1", () => {
    const options = { ...fit, shrink: false, condenseTo: 1 };
    const result = fitText(request("eleven char", { fit: options }));
    expect(result).toMatchObject({ tactic: "overflow", overflow: true, sizePt: 10, scaleX: 1 });
    const wrapped = fitText(request("eleven char", { fit: options, zones: [zone(20), zone(20)] }));
    expect(wrapped.tactic).toBe("wrap");
  });

  it("draws a word wider than every slot alone on its line at the minimum size and floor scale", () => {
    const result = fitText(request("a averyveryverylongword b", { zones: [zone(20), zone(20)] }));
    expect(result).toMatchObject({ tactic: "overflow", overflow: true, sizePt: 7, scaleX: 0.85 });
    expect(texts(result)).toEqual([["a"], ["averyveryverylongword b"]]);
  });

  it("runs paragraphs together in a one-slot field but keeps them apart when there are slots", () => {
    const one = fitText(request("ab\r\ncd", { zones: [zone(20)] }));
    expect(texts(one)).toEqual([["ab cd"]]);
    const two = fitText(request("ab\ncd", { zones: [zone(20), zone(20)] }));
    expect(texts(two)).toEqual([["ab"], ["cd"]]);
    const three = fitText(request("ab\ncd\tef\nxy", { zones: [zone(20), zone(20)] }));
    expect(texts(three)).toEqual([["ab"], ["cd ef xy"]]);
  });

  it("separates a number from its unit at a no-break space only when nothing else works", () => {
    const zones = [zone(20), zone(20)];
    const order = "wrapFirst" as const;
    // Whole words fit over the two zones: the no-break space is kept.
    const kept = fitText(request(`one${NBSP}hundred pounds`, { zones, order }));
    expect(texts(kept)).toEqual([[`one${NBSP}hundred`], ["pounds"]]);
    // "fifty-five thousand" (19 characters) fits nowhere whole, so the second pass splits it.
    const split = fitText(request(`fifty-five${NBSP}thousand`, { zones, order, fit: { ...fit, shrink: false, condenseTo: 1 } }));
    expect(split).toMatchObject({ tactic: "wrap", overflow: false });
    expect(texts(split)).toEqual([["fifty-five"], ["thousand"]]);
  });

  it("stacks lines in a tall zone when stacking is on", () => {
    const result = fitText(request("ab cd ef", { zones: [zone(10, 10)], fit: { ...fit, stack: true, shrink: false, condenseTo: 1 } }));
    // 10 mm holds two lines of 4.23 mm at 10 pt.
    expect(result.tactic).toBe("natural");
    expect(texts(result)).toEqual([["ab cd", "ef"]]);
  });

  it("fills the rest of each line and draws an unused second zone as a full line of fill", () => {
    const { measure } = fakeMeasurer();
    const result = fitText(request("12.50", { zones: [zone(20), zone(10)], fillChar: "*", measure }));
    expect(result.tactic).toBe("natural");
    expect(result.zones).toEqual([
      { lines: [{ text: "12.50", fill: "*****", widthMm: 20 }] },
      { lines: [{ text: "", fill: "*****", widthMm: 10 }] },
    ]);
    // Without wrapping the second zone is not the field's: no fill there.
    const single = fitText(request("12.50", { zones: [zone(20), zone(10)], fillChar: "*", fit: { ...fit, wrapZones: false } }));
    expect(single.zones[1]?.lines).toEqual([]);
  });

  it("keeps a fill within its slot at a condensed scale and caps it at 2000 characters", () => {
    const result = fitText(request("fifteen letters", { zones: [zone(20)], fillChar: "-" }));
    const line = result.zones[0]?.lines[0];
    expect(line?.fill).toBe("");
    const wide = fitText(request("x", { zones: [zone(100_000)], fillChar: "ab" }));
    expect(wide.zones[0]?.lines[0]?.fill).toHaveLength(2000);
  });

  it("uses the given line height factor and ignores a bad one", () => {
    expect(fitText(request("a", { lineHeight: 1.5 })).lineHeightMm).toBeCloseTo((10 * 1.5 * 25.4) / 72, 12);
    expect(fitText(request("a", { lineHeight: Number.NaN })).lineHeightMm).toBeCloseTo((10 * 1.2 * 25.4) / 72, 12);
  });
});

describe("fitText under a budget", () => {
  it("overflows at once on a spent budget without measuring, while blank text stays natural", () => {
    const { measure, calls } = fakeMeasurer();
    const budget = { work: -1, ink: 5 };
    const result = fitText(request("hello", { measure, budget, zones: [zone(20), zone(20)] }));
    expect(result).toEqual({
      sizePt: 10,
      scaleX: 1,
      zones: [{ lines: [] }, { lines: [] }],
      tactic: "overflow",
      overflow: true,
      lineHeightMm: (10 * 1.2 * 25.4) / 72,
    });
    const blank = fitText(request(` \n\r\t\v\f${NBSP}`, { measure, budget }));
    expect(blank).toMatchObject({ tactic: "natural", overflow: false });
    expect(calls).toHaveLength(0);
  });

  it("stops as soon as the budget runs out during a fitting", () => {
    const { measure } = fakeMeasurer();
    const budget = { work: 300, ink: 250_000 };
    const result = fitText(request("a b c d e f g h i j k l m n o p", { measure, budget, zones: [zone(20), zone(20)] }));
    expect(result).toMatchObject({ tactic: "overflow", overflow: true, sizePt: 10 });
    expect(texts(result)).toEqual([[], []]);
    expect(budgetSpent(budget)).toBe(true);
  });

  it.each(["shrinkFirst", "wrapFirst"] as const)(
    "gives up on 50,000 words after a bounded number of measurements (%s)",
    (order) => {
      const { measure, calls } = fakeMeasurer();
      const text = Array.from({ length: 50_000 }, (_, i) => `word${i % 10}`).join(" ");
      const result = fitText(request(text, { measure, order, zones: [zone(100), zone(100)] }));
      expect(result).toMatchObject({ tactic: "overflow", overflow: true });
      expect(calls.length).toBeLessThan(20);
    },
  );

  it("measures a long text in pieces, stops once they show it cannot fit, and measures it whole when it may", () => {
    const hostile = fakeMeasurer();
    const result = fitText(request("aب1".repeat(20_000), { measure: hostile.measure, zones: [zone(105)] }));
    expect(result).toMatchObject({ tactic: "overflow", overflow: true });
    expect(Math.max(...hostile.calls.map((call) => call.text.length))).toBeLessThanOrEqual(256);

    // 300 characters at 2 mm: 600 mm in a 600 mm zone fits exactly as measured whole.
    const long = fakeMeasurer();
    const fitting = fitText(request("a".repeat(300), { measure: long.measure, zones: [zone(600)] }));
    expect(fitting).toMatchObject({ tactic: "natural", overflow: false });
    expect(fitting.zones[0]?.lines[0]?.widthMm).toBe(600);
    expect(long.calls.some((call) => call.text.length === 300)).toBe(true);
  });

  it("gives up on a heavy cheque once it has taken too long, and never reads the clock for an ordinary one", () => {
    let now = 0;
    let reads = 0;
    // Every reading of the clock is 10 ms later.
    const clock = () => {
      reads += 1;
      return (now += 10);
    };
    const ordinary = { ...newFitBudget(), clock };
    expect(fitText(request("Pay Ada Lovelace", { budget: ordinary, zones: [zone(100)] })).overflow).toBe(false);
    expect(reads).toBe(1);

    const heavy = { ...newFitBudget(), clock };
    const words = Array.from({ length: 5_000 }, (_, i) => `w${i}`).join(" ");
    const stacked = Array.from({ length: 20 }, (_, i) => zone(100, 7, i * 8));
    expect(fitText(request(words, { budget: heavy, zones: stacked })).overflow).toBe(true);
    expect(heavy.outOfTime).toBe(true);
    expect(heavy.work).toBeGreaterThan(0);
    expect(budgetSpent(heavy)).toBe(true);
  });

  it("charges the first measurement in a font once per budget", () => {
    const budget = newFitBudget();
    fitText(request("abc", { budget }));
    const afterFirst = budget.work;
    fitText(request("abc", { budget }));
    // The second fitting repeats the same work minus the 200 for a font already measured.
    expect(2_000_000 - afterFirst - (afterFirst - budget.work)).toBe(200);
  });

  it("charges ink per placed line", () => {
    const budget = newFitBudget();
    fitText(request("12.50", { budget, zones: [zone(20), zone(10)], fillChar: "*" }));
    expect(budget.ink).toBe(250_000 - (20 + 5 + 5) - (20 + 5));
  });
});

describe("a fitting's charge kept and charged again", () => {
  const fitted = (budget: ReturnType<typeof newFitBudget>) => fitText(request("Pay Ada Lovelace the sum", { budget, zones: [zone(20), zone(20)], fillChar: "*" }));
  const state = (budget: ReturnType<typeof newFitBudget>) => ({ work: budget.work, ink: budget.ink, fonts: [...(budget.measuredFonts ?? [])].sort() });

  it("leaves a budget as fitting there would, whether or not its fonts were measured in before", () => {
    const fresh = newFitBudget();
    fitted(fresh);
    const charge = chargeOf(fresh)!;
    const warmed = () => {
      const budget = newFitBudget();
      fitText(request("x", { budget }));
      return budget;
    };
    for (const make of [newFitBudget, warmed]) {
      const real = make();
      fitted(real);
      const again = make();
      expect(chargeAgain(again, charge)).toBe(true);
      expect(state(again)).toEqual(state(real));
    }
    expect(ordinaryTogether(charge.freshWork * 2, charge.ink * 2)).toBe(true);
  });

  it("keeps no charge of a fitting that ran out, and refuses to charge near the budget's limits", () => {
    const spent = { work: 10, ink: 250_000 };
    fitted(spent);
    expect(chargeOf(spent)).toBeNull();
    const fresh = newFitBudget();
    fitted(fresh);
    const charge = chargeOf(fresh)!;
    const near = { ...newFitBudget(), work: 2_000_000 - 30_000 + charge.work - 1 };
    expect(chargeAgain(near, charge)).toBe(false);
    expect(near.work).toBe(2_000_000 - 30_000 + charge.work - 1);
    expect(ordinaryTogether(30_001, 0)).toBe(false);
  });
});
