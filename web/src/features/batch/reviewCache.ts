/**
 * The review of a batch kept per row: an edit makes a new row object, and only that row is
 * checked again. A row whose cheque is sent or printed is a new object too, but what it says is
 * unchanged, so it keeps its base (and any drawing) and is only checked again. Everything a row's
 * entry depends on besides the row itself is the `shared` input: a change to what the render uses
 * redoes every row; a change to the day or the printed keys only checks every row again. A row's
 * cheque is drawn only when something asks for its render (a row in view, its detail, its preview):
 * whether its texts fit is found without drawing, so a batch of 200,000 rows holds no drawing it
 * does not show.
 */
import type { ChequeValues, WordsSettings } from "@/app/model/cheque";
import { keepClearOverlaps } from "@/app/model/geometry";
import type { RunLanguage } from "@/app/model/language";
import type { FieldLanguage, Template } from "@/app/model/template";
import { renderCheque, type ChequeRender, type TextMeasurer } from "@/app/render";
import { toBatchValues, type BatchDefaults, type BatchRow } from "./batchRows";
import { createOverflowCheck, type OverflowCheck } from "./overflowCheck";
import { duplicateOf, hasPayeeField, isFriday, reviewWarnings, type PrintedKeys, type ReviewWarning } from "./review";
import { createRowSnapshots, type RowSnapshot } from "./rowRun";

export interface ReviewShared {
  template: Template;
  defaults: BatchDefaults;
  run: RunLanguage;
  interfaceLanguage: FieldLanguage;
  words: WordsSettings;
  /** Absent while the print fonts load: rows are then neither rendered nor flagged "overflow". */
  measure: TextMeasurer | null;
  today: string;
  printed: PrintedKeys;
}

export interface RowReview {
  /** The row's id: a review is a row of the review table. */
  readonly id: string;
  readonly row: BatchRow;
  /** 1-based position among all rows. */
  readonly position: number;
  readonly values: ChequeValues;
  readonly snapshot: RowSnapshot;
  readonly render: ChequeRender | null;
  readonly warnings: readonly ReviewWarning[];
  /** When a cheque like this one was printed (or sent, for "duplicateSent"). */
  readonly duplicateAt: string | null;
  readonly friday: boolean;
}

export interface Reviewer {
  (rows: readonly BatchRow[], shared: ReviewShared): RowReview[];
  /**
   * Fits the rows last reviewed to `measure` a slice of time at a time, yielding to the page between
   * slices, so a batch of 50,000 rows is on screen while its texts are fitted. The next review with
   * this measure and these words takes up what was fitted. Resolves false when `signal` stopped it.
   */
  fitInSlices(measure: TextMeasurer, words: WordsSettings, options: FitSlicesOptions): Promise<boolean>;
}

export interface FitSlicesOptions {
  signal: AbortSignal;
  /** How long one slice may run, in milliseconds. */
  sliceMs?: number;
  /** Rows fitted so far, of how many, after each slice. */
  onProgress?: (done: number, total: number) => void;
}

const FIT_SLICE_MS = 40;
/** Lets the page draw and answer input between slices. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Everything a row's values and snapshot depend on besides the row. */
function sameValuesInput(a: ReviewShared, b: ReviewShared): boolean {
  return a.template === b.template && a.defaults === b.defaults && a.run === b.run && a.interfaceLanguage === b.interfaceLanguage && a.words === b.words;
}

/** What the rows' values and snapshots were made from, and what they were fitted with. */
interface Made {
  /** Changes with what the values depend on. */
  values: object;
  /** Changes with the values' input and with the fonts. */
  fit: object;
}

/** A row's values, snapshot and fit: the costly part, kept while only the checks' input changes. */
interface RowBase {
  values: ChequeValues;
  snapshot: RowSnapshot;
  /** Drawn on first ask; undefined until then. */
  render: ChequeRender | null | undefined;
  overflow: boolean;
  friday: boolean;
  made: Made;
}

const sameFields = (a: Readonly<Record<string, string>>, b: Readonly<Record<string, string>>): boolean => {
  if (a === b) return true;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && a[key] === b[key]);
};

/** Whether two versions of a row say the same on the cheque: its status, cheque id and marks aside. */
function sameContent(a: BatchRow, b: BatchRow): boolean {
  return (
    a === b ||
    (a.payee === b.payee &&
      a.amount === b.amount &&
      a.date === b.date &&
      a.language === b.language &&
      a.instalment?.n === b.instalment?.n &&
      a.instalment?.total === b.instalment?.total &&
      sameFields(a.fields, b.fields))
  );
}

interface Checks {
  today: string;
  printed: PrintedKeys;
}

/** Two readings of the printed cheques that find no row a duplicate alike: the same, or both empty. */
const samePrinted = (a: PrintedKeys, b: PrintedKeys) => a === b || (a.size === 0 && b.size === 0);

const sameWarnings = (a: readonly ReviewWarning[], b: readonly ReviewWarning[]) => a.length === b.length && a.every((warning, i) => warning === b[i]);

/** Most rows have no warning: they share one empty list rather than keep one each. */
const NO_WARNINGS: readonly ReviewWarning[] = Object.freeze([]);

/**
 * A row's entry, which is also what is kept of the row between reviews (found again by its id).
 * What it shows is read through its base, and its render is drawn when first read: one object per
 * row, its getters on the class, so 200,000 rows hold no function or copy each. A copy made by
 * spreading would lose the getters, so entries are made here, never spread.
 */
class KeptReview implements RowReview {
  constructor(
    readonly row: BatchRow,
    readonly position: number,
    readonly base: RowBase,
    readonly warnings: readonly ReviewWarning[],
    readonly duplicateAt: string | null,
    /** The day and printed keys it was checked against; brought up to date when they find the same. */
    public checks: Checks,
    private readonly draw: (base: RowBase) => ChequeRender | null,
  ) {}

  get id(): string {
    return this.row.id;
  }
  get values(): ChequeValues {
    return this.base.values;
  }
  get snapshot(): RowSnapshot {
    return this.base.snapshot;
  }
  get friday(): boolean {
    return this.base.friday;
  }
  get render(): ChequeRender | null {
    return this.draw(this.base);
  }
}

export function createReviewer(): Reviewer {
  /** A check fitted ahead in slices, taken up by the first review with its measure and words. */
  let ahead: { measure: TextMeasurer; words: WordsSettings; check: OverflowCheck } | null = null;
  let lastValues: ReviewShared | null = null;
  let lastMeasure: TextMeasurer | null = null;
  let made: Made = { values: {}, fit: {} };
  let checks: Checks | null = null;
  // Found by row id, not by row object (a map of weak keys costs the collector dearly at 200,000
  // rows): at the row's own position first, where nearly every row stays between two reviews, and
  // through a map of ids made only when some row has moved.
  let kept: readonly KeptReview[] = [];
  let keptById: Map<string, KeptReview> | null = null;
  const keptFor = (row: BatchRow, index: number): KeptReview | undefined => {
    const there = kept[index];
    if (there !== undefined && there.row.id === row.id) return there;
    if (kept.length === 0) return undefined;
    if (keptById === null) {
      keptById = new Map();
      for (const entry of kept) keptById.set(entry.id, entry);
    }
    return keptById.get(row.id);
  };
  let last: { rows: readonly BatchRow[]; made: Made; checks: Checks | null; entries: RowReview[] } = { rows: [], made, checks: null, entries: [] };
  let snapshotOfRow: (row: BatchRow) => RowSnapshot = () => {
    throw new Error("no template");
  };
  let overflows: OverflowCheck | null = null;
  let draw: (base: RowBase) => ChequeRender | null = () => null;
  let payeeField = false;
  let keepClear = false;
  const fridays = new Map<string, boolean>();
  const fridayOf = (date: string): boolean => {
    let friday = fridays.get(date);
    if (friday === undefined) fridays.set(date, (friday = isFriday(date)));
    return friday;
  };

  const fitted = (values: ChequeValues, snapshot: RowSnapshot): RowBase => ({
    values,
    snapshot,
    render: undefined,
    overflow: overflows?.(snapshot.snapshot, values) ?? false,
    friday: fridayOf(values.date),
    made,
  });

  /** The row's base: kept, fitted again when only the fonts changed, or made anew. */
  const baseFor = (row: BatchRow, found: KeptReview | undefined, shared: ReviewShared): RowBase => {
    const before = found && (found.row === row || sameContent(found.row, row)) ? found.base : undefined;
    if (before?.made === made) return before;
    if (before?.made.values === made.values) return fitted(before.values, before.snapshot);
    return fitted(toBatchValues(row, shared.defaults), snapshotOfRow(row));
  };

  const review = (rows: readonly BatchRow[], shared: ReviewShared): RowReview[] => {
    const newValues = lastValues === null || !sameValuesInput(lastValues, shared);
    if (newValues) {
      snapshotOfRow = createRowSnapshots(shared.template, shared.run, shared.interfaceLanguage, shared.words);
      payeeField = hasPayeeField(shared.template);
      keepClear = keepClearOverlaps(shared.template).length > 0;
      lastValues = shared;
    }
    // The fonts arriving fit the rows again, and nothing else: their values and snapshots stay.
    if (newValues || lastMeasure !== shared.measure || overflows === null) {
      const context = shared.measure ? { ...shared.words, measure: shared.measure } : null;
      const fittedAhead = ahead !== null && ahead.measure === shared.measure && ahead.words === shared.words ? ahead.check : null;
      overflows = context ? (fittedAhead ?? createOverflowCheck(context)) : () => false;
      if (context) ahead = null;
      draw = (base) => {
        if (base.render === undefined) base.render = context ? renderCheque(base.snapshot.snapshot, base.values, context) : null;
        return base.render;
      };
      lastMeasure = shared.measure;
      made = { values: newValues ? {} : made.values, fit: {} };
    }
    // Printed keys arriving (or a new day) redo only the checks: no row is fitted again for them.
    if (checks === null || checks.today !== shared.today || !samePrinted(checks.printed, shared.printed)) {
      checks = { today: shared.today, printed: shared.printed };
    }
    const current = checks;
    // Nothing a row's entry depends on changed (printed cheques read again and none found): the
    // same list, so nothing computed from it is computed again.
    if (rows === last.rows && made === last.made && current === last.checks) return last.entries;
    const drawBase = draw;
    const entries = new Array<KeptReview>(rows.length);
    for (let i = 0; i < rows.length; i++) {
      const row = rows[i]!;
      const position = i + 1;
      const found = keptFor(row, i);
      const base = baseFor(row, found, shared);
      // The same object while nothing about the row changed, so the table redraws only what did.
      const same = found !== undefined && found.row === row && found.base === base && found.position === position;
      let entry: KeptReview;
      if (same && found.checks === current) entry = found;
      else {
        const duplicate = current.printed.size === 0 ? null : duplicateOf(row, base.values, current.printed);
        const duplicateAt = duplicate?.at ?? null;
        const warnings = reviewWarnings(base.values, {
          hasPayeeField: payeeField,
          today: current.today,
          overflow: base.overflow,
          keepClear,
          duplicate: duplicate !== null && !duplicate.sent,
          duplicateSent: duplicate?.sent ?? false,
          importIssues: row.importIssues,
        });
        if (same && found.duplicateAt === duplicateAt && sameWarnings(found.warnings, warnings)) {
          found.checks = current;
          entry = found;
        } else entry = new KeptReview(row, position, base, warnings.length === 0 ? NO_WARNINGS : warnings, duplicateAt, current, drawBase);
      }
      entries[i] = entry;
    }
    kept = entries;
    keptById = null;
    last = { rows, made, checks: current, entries };
    return entries;
  };

  const fitInSlices = async (measure: TextMeasurer, words: WordsSettings, options: FitSlicesOptions): Promise<boolean> => {
    const { signal, sliceMs = FIT_SLICE_MS, onProgress } = options;
    // A check of its own: the reviews made meanwhile keep theirs, and the answers it keeps (per
    // snapshot and printed value) hold whatever the rows become.
    const check = createOverflowCheck({ ...words, measure });
    const bases = kept.map((entry) => entry.base);
    let sliceEnd = performance.now() + sliceMs;
    for (let i = 0; i < bases.length; i++) {
      const base = bases[i]!;
      check(base.snapshot.snapshot, base.values);
      if (performance.now() >= sliceEnd) {
        onProgress?.(i + 1, bases.length);
        await nextTask();
        if (signal.aborted) return false;
        sliceEnd = performance.now() + sliceMs;
      }
    }
    if (signal.aborted) return false;
    ahead = { measure, words, check };
    onProgress?.(bases.length, bases.length);
    return true;
  };

  return Object.assign(review, { fitInSlices });
}
