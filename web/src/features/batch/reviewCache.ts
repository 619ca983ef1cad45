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
  id: string;
  row: BatchRow;
  /** 1-based position among all rows. */
  position: number;
  values: ChequeValues;
  snapshot: RowSnapshot;
  readonly render: ChequeRender | null;
  warnings: ReviewWarning[];
  duplicateAt: string | null;
  friday: boolean;
}

export type Reviewer = (rows: readonly BatchRow[], shared: ReviewShared) => RowReview[];

/** Everything a row's values and render depend on besides the row. */
function sameRenderInput(a: ReviewShared, b: ReviewShared): boolean {
  return (
    a.template === b.template &&
    a.defaults === b.defaults &&
    a.run === b.run &&
    a.interfaceLanguage === b.interfaceLanguage &&
    a.words === b.words &&
    a.measure === b.measure
  );
}

/** A row's values, snapshot and fit: the costly part, kept while only the checks' input changes. */
interface RowBase {
  values: ChequeValues;
  snapshot: RowSnapshot;
  /** Drawn on first ask; undefined until then. */
  render: ChequeRender | null | undefined;
  overflow: boolean;
  friday: boolean;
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

/** What is kept of a row between reviews, found again by the row's id. */
interface Kept {
  row: BatchRow;
  /** The render input its base was made with. */
  made: ReviewShared;
  base: RowBase;
  entry: RowReview;
  /** The day and printed keys the entry was checked against. */
  checks: Checks;
}

interface Checks {
  today: string;
  printed: PrintedKeys;
}

/** Two readings of the printed cheques that find no row a duplicate alike: the same, or both empty. */
const samePrinted = (a: PrintedKeys, b: PrintedKeys) => a === b || (a.size === 0 && b.size === 0);

const sameWarnings = (a: readonly ReviewWarning[], b: readonly ReviewWarning[]) => a.length === b.length && a.every((warning, i) => warning === b[i]);

/**
 * The entry of a row: its render is drawn when first read, and kept with the row's base. A copy
 * made by spreading reads it, so entries are made here, never spread.
 */
function reviewEntry(
  row: BatchRow,
  position: number,
  base: RowBase,
  warnings: ReviewWarning[],
  duplicateAt: string | null,
  draw: (base: RowBase) => ChequeRender | null,
): RowReview {
  return {
    id: row.id,
    row,
    position,
    values: base.values,
    snapshot: base.snapshot,
    get render() {
      return draw(base);
    },
    warnings,
    duplicateAt,
    friday: base.friday,
  };
}

export function createReviewer(): Reviewer {
  let lastRender: ReviewShared | null = null;
  let checks: Checks | null = null;
  // By row id, not by row object: a map of weak keys costs the collector dearly at 200,000 rows.
  let kept = new Map<string, Kept>();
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

  const baseOf = (row: BatchRow, shared: ReviewShared): RowBase => {
    const values = toBatchValues(row, shared.defaults);
    const snapshot = snapshotOfRow(row);
    return { values, snapshot, render: undefined, overflow: overflows?.(snapshot.snapshot, values) ?? false, friday: fridayOf(values.date) };
  };

  return (rows, shared) => {
    if (lastRender === null || !sameRenderInput(lastRender, shared)) {
      snapshotOfRow = createRowSnapshots(shared.template, shared.run, shared.interfaceLanguage, shared.words);
      const context = shared.measure ? { ...shared.words, measure: shared.measure } : null;
      overflows = context ? createOverflowCheck(context) : null;
      draw = (base) => {
        if (base.render === undefined) base.render = context ? renderCheque(base.snapshot.snapshot, base.values, context) : null;
        return base.render;
      };
      payeeField = hasPayeeField(shared.template);
      keepClear = keepClearOverlaps(shared.template).length > 0;
      lastRender = shared;
    }
    // Printed keys arriving (or a new day) redo only the checks: no row is fitted again for them.
    if (checks === null || checks.today !== shared.today || !samePrinted(checks.printed, shared.printed)) {
      checks = { today: shared.today, printed: shared.printed };
    }
    const current = checks;
    const made = lastRender;
    const drawBase = draw;
    const next = new Map<string, Kept>();
    const entries = new Array<RowReview>(rows.length);
    for (let i = 0; i < rows.length; i++) {
      const row = rows[i]!;
      const found = kept.get(row.id);
      const sameRender = found !== undefined && found.made === made;
      const before = sameRender && found.row === row ? found : undefined;
      const base = before ? before.base : sameRender && sameContent(found.row, row) ? found.base : baseOf(row, shared);
      let entry: RowReview;
      if (before && before.checks === current) entry = before.entry;
      else {
        const duplicateAt = current.printed.size === 0 ? null : duplicateOf(row, base.values, current.printed);
        const warnings = reviewWarnings(base.values, {
          hasPayeeField: payeeField,
          today: current.today,
          overflow: base.overflow,
          keepClear,
          duplicate: duplicateAt !== null,
          importIssues: row.importIssues,
        });
        // The same object while nothing about the row changed, so the table redraws only what did.
        entry =
          before && before.entry.duplicateAt === duplicateAt && sameWarnings(before.entry.warnings, warnings)
            ? before.entry
            : reviewEntry(row, i + 1, base, warnings, duplicateAt, drawBase);
      }
      if (entry.position !== i + 1) entry = reviewEntry(row, i + 1, base, entry.warnings, entry.duplicateAt, drawBase);
      next.set(row.id, before && before.entry === entry && before.checks === current ? before : { row, made, base, entry, checks: current });
      entries[i] = entry;
    }
    kept = next;
    return entries;
  };
}
