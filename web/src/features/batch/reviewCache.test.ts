import { describe, expect, it, vi } from "vitest";
import { withTemplateLanguage } from "@/app/model/language";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { defaultWordsStyles } from "@/app/model/words";
import type { BatchRow } from "./batchRows";
import { duplicateKey } from "./review";
import { createReviewer, type ReviewShared } from "./reviewCache";

const row = (id: string, payee: string): BatchRow => ({
  id,
  origin: id,
  sourceRow: 2,
  series: null,
  payee,
  amount: "100.00",
  date: "2026-05-15",
  language: null,
  fields: {},
  instalment: null,
  importIssues: [],
  edited: [],
  status: "pending",
  chequeId: null,
});

describe("the review kept per row", () => {
  const measure = vi.fn((text: string, font: { sizePt: number }) => text.length * font.sizePt * 0.2);
  const shared: ReviewShared = {
    template: withTemplateLanguage(sampleTemplate(), "en"),
    defaults: { payee: "", fields: {} },
    run: "template",
    interfaceLanguage: "en",
    words: { defaultCurrency: "EGP", wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } } },
    measure,
    today: "2026-05-13",
    printed: new Map(),
  };

  it("redoes only an edited row, and everything when what rows share changes", () => {
    const review = createReviewer();
    const rows = [row("a", "Sara"), row("b", "x".repeat(400)), row("c", "Omar")];
    const first = review(rows, shared);
    expect(first.map((entry) => [entry.position, entry.warnings])).toEqual([
      [1, []],
      [2, ["overflow"]],
      [3, []],
    ]);
    const edited = [rows[0]!, { ...rows[1]!, payee: "Mona" }, rows[2]!];
    const second = review(edited, shared);
    expect(second[0]).toBe(first[0]);
    expect(second[2]).toBe(first[2]);
    expect(second[1]!.warnings).toEqual([]);
    const third = review(edited, { ...shared, defaults: { payee: "Adel", fields: {} } });
    expect(third[0]!.render).not.toBe(second[0]!.render);
  });

  it("checks rows again without rendering them when the printed cheques arrive", () => {
    const review = createReviewer();
    const rows = [row("a", "Sara"), row("b", "Omar")];
    const first = review(rows, shared);
    const printed = new Map([[duplicateKey({ payee: "Omar", amount: "100", date: "2026-05-15" })!, { printedAt: "2026-05-01T09:00:00.000Z", sent: [] }]]);
    const calls = measure.mock.calls.length;
    const second = review(rows, { ...shared, printed });
    expect(measure.mock.calls.length).toBe(calls);
    expect(second[0]).toBe(first[0]);
    expect(second[1]!.render).toBe(first[1]!.render);
    expect(second[1]!.warnings).toEqual(["duplicate"]);
    expect(second[1]!.duplicateAt).toBe("2026-05-01T09:00:00.000Z");
    // Back to no printed cheques: the row loses the warning again.
    const none = review(rows, shared);
    expect(none[1]!.warnings).toEqual([]);
    // Read again and still none: the very same list.
    expect(review(rows, { ...shared, printed: new Map() })).toBe(none);
  });

  it("finds each row's review again by its id when rows move, come and go", () => {
    const review = createReviewer();
    const rows = [row("a", "Sara"), row("b", "Omar"), row("c", "Mona")];
    const first = review(rows, shared);
    const moved = review([rows[2]!, row("d", "Adel"), rows[0]!], shared);
    expect(moved.map((entry) => [entry.id, entry.position])).toEqual([
      ["c", 1],
      ["d", 2],
      ["a", 3],
    ]);
    expect(moved[0]!.values).toBe(first[2]!.values);
    expect(moved[2]!.values).toBe(first[0]!.values);
    // Back where they stood: the same objects as the last review's where nothing moved.
    const back = review([rows[2]!, moved[1]!.row, rows[0]!, rows[1]!], shared);
    expect(back[0]).toBe(moved[0]);
    expect(back[3]!.values).not.toBe(first[1]!.values);
  });

  it("flags overflow without drawing, and draws a row's cheque once, when its render is read", () => {
    const rows = [row("a", "Sara"), row("b", "x".repeat(400))];
    const entries = createReviewer()(rows, shared);
    expect(entries.map((entry) => entry.warnings)).toEqual([[], ["overflow"]]);
    const calls = measure.mock.calls.length;
    const render = entries[1]!.render;
    expect(measure.mock.calls.length).toBeGreaterThan(calls);
    expect(render?.fields.some((field) => field.overflow)).toBe(true);
    const drawn = measure.mock.calls.length;
    expect(entries[1]!.render).toBe(render);
    expect(measure.mock.calls.length).toBe(drawn);
  });

  it("keeps the renders of rows that are sent or printed, and renders a row again when what it says changes", () => {
    const review = createReviewer();
    const rows = [row("a", "Sara"), row("b", "Omar")];
    const printed = new Map([[duplicateKey({ payee: "Omar", amount: "100", date: "2026-05-15" })!, { printedAt: "2026-05-01T09:00:00.000Z", sent: [] }]]);
    const first = review(rows, { ...shared, printed });
    expect(first[1]!.warnings).toEqual(["duplicate"]);
    const calls = measure.mock.calls.length;
    const sent = rows.map((each) => ({ ...each, status: "sent" as const, chequeId: `c-${each.id}`, fields: { ...each.fields } }));
    const second = review(sent, { ...shared, printed });
    expect(measure.mock.calls.length).toBe(calls);
    expect(second.map((entry) => entry.render)).toEqual(first.map((entry) => entry.render));
    expect(second[0]!.render).toBe(first[0]!.render);
    // A new entry all the same: the status column follows the row, and a row on paper is no duplicate.
    expect(second[1]!.row.status).toBe("sent");
    expect(second[1]!.warnings).toEqual([]);

    const changed = [sent[0]!, { ...sent[1]!, status: "pending" as const, fields: { memo: "rent" } }];
    const third = review(changed, { ...shared, printed });
    expect(third[0]!.render).toBe(first[0]!.render);
    expect(third[1]!.render).not.toBe(first[1]!.render);
    expect(third[1]!.values.fields).toEqual({ memo: "rent" });
  });

  it("flags no overflow while the print fonts load, and fits the same values once they are in", () => {
    const review = createReviewer();
    const rows = [row("a", "Sara"), row("b", "x".repeat(400))];
    const loading = review(rows, { ...shared, measure: null });
    expect(loading[1]!.render).toBeNull();
    expect(loading.map((entry) => entry.warnings)).toEqual([[], []]);
    const loaded = review(rows, shared);
    expect(loaded.map((entry) => entry.warnings)).toEqual([[], ["overflow"]]);
    expect(loaded[1]!.values).toBe(loading[1]!.values);
    expect(loaded[1]!.render?.fields.some((field) => field.overflow)).toBe(true);
    // Another set of defaults makes the values again.
    expect(review(rows, { ...shared, defaults: { payee: "Adel", fields: {} } })[0]!.values).not.toBe(loaded[0]!.values);
  });

  it("fits rows in slices, yielding between them, and the review then takes up what was fitted", async () => {
    const review = createReviewer();
    const rows = Array.from({ length: 60 }, (_, i) => row(`r${i}`, i % 20 === 7 ? "x".repeat(400) : `Payee ${i}`));
    expect(review(rows, { ...shared, measure: null }).some((entry) => entry.warnings.length > 0)).toBe(false);
    // A slice of no time: one row, then a yield, every time.
    const progress: number[] = [];
    const stopped = new AbortController();
    const first = review.fitInSlices(measure, shared.words, { signal: stopped.signal, sliceMs: 0, onProgress: (done) => progress.push(done) });
    stopped.abort();
    expect(await first).toBe(false);
    expect(await review.fitInSlices(measure, shared.words, { signal: new AbortController().signal, sliceMs: 0, onProgress: (done) => progress.push(done) })).toBe(true);
    expect(progress.length).toBeGreaterThan(10);
    expect(progress.at(-1)).toBe(60);
    const calls = measure.mock.calls.length;
    const fitted = review(rows, shared);
    // Taken up: nothing measured again, and the answers are those of a review fitted at once.
    expect(measure.mock.calls.length).toBe(calls);
    expect(fitted.map((entry) => entry.warnings)).toEqual(createReviewer()(rows, shared).map((entry) => entry.warnings));
    expect(fitted.filter((entry) => entry.warnings.includes("overflow")).map((entry) => entry.id)).toEqual(["r7", "r27", "r47"]);
  });
});
