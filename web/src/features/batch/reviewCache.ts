/**
 * The review of a batch kept per row: an edit makes a new row object, and only that row is
 * rendered and checked again. A row whose cheque is sent or printed is a new object too, but
 * what it says is unchanged, so it keeps its render and is only checked again. Everything a
 * row's entry depends on besides the row itself is the `shared` input: a change to what the
 * render uses redoes every row; a change to the day or the printed keys only checks every row again.
 */
import type { ChequeValues, WordsSettings } from "@/app/model/cheque";
import { keepClearOverlaps } from "@/app/model/geometry";
import type { RunLanguage } from "@/app/model/language";
import type { FieldLanguage, Template } from "@/app/model/template";
import { renderCheque, type ChequeRender, type TextMeasurer } from "@/app/render";
import { toBatchValues, type BatchDefaults, type BatchRow } from "./batchRows";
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
  render: ChequeRender | null;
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

/** A row's values, snapshot and render: the costly part, kept while only the checks' input changes. */
interface RowBase {
  values: ChequeValues;
  snapshot: RowSnapshot;
  render: ChequeRender | null;
  overflow: boolean;
  friday: boolean;
}

/** A row's base and the row it was made from. */
interface KeptBase {
  from: BatchRow;
  base: RowBase;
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

interface Kept {
  entry: RowReview;
  base: RowBase;
  /** The day and printed keys the entry was checked against. */
  checks: Checks;
}

interface Checks {
  today: string;
  printed: PrintedKeys;
}

const sameWarnings = (a: readonly ReviewWarning[], b: readonly ReviewWarning[]) => a.length === b.length && a.every((warning, i) => warning === b[i]);

export function createReviewer(): Reviewer {
  let lastRender: ReviewShared | null = null;
  let checks: Checks | null = null;
  // By row id: a row's next version finds the base of the one before it.
  let bases = new Map<string, KeptBase>();
  const kept = new WeakMap<BatchRow, Kept>();
  let snapshotOfRow: (row: BatchRow) => RowSnapshot = () => {
    throw new Error("no template");
  };
  let payeeField = false;
  let keepClear = false;

  const baseOf = (row: BatchRow, shared: ReviewShared, before: KeptBase | undefined): KeptBase => {
    if (before && sameContent(before.from, row)) return before.from === row ? before : { from: row, base: before.base };
    const values = toBatchValues(row, shared.defaults);
    const snapshot = snapshotOfRow(row);
    const render = shared.measure ? renderCheque(snapshot.snapshot, values, { ...shared.words, measure: shared.measure }) : null;
    return { from: row, base: { values, snapshot, render, overflow: render?.fields.some((field) => field.overflow) ?? false, friday: isFriday(values.date) } };
  };

  return (rows, shared) => {
    if (lastRender === null || !sameRenderInput(lastRender, shared)) {
      bases = new Map();
      snapshotOfRow = createRowSnapshots(shared.template, shared.run, shared.interfaceLanguage, shared.words);
      payeeField = hasPayeeField(shared.template);
      keepClear = keepClearOverlaps(shared.template).length > 0;
      lastRender = shared;
    }
    // Printed keys arriving (or a new day) redo only the checks: no row is rendered again for them.
    if (checks === null || checks.today !== shared.today || checks.printed !== shared.printed) {
      checks = { today: shared.today, printed: shared.printed };
    }
    const current = checks;
    // Only the rows of this call are kept: rows read from another file leave nothing behind.
    const nextBases = new Map<string, KeptBase>();
    const entries = rows.map((row, i) => {
      const made = baseOf(row, shared, bases.get(row.id));
      nextBases.set(row.id, made);
      const base = made.base;
      const before = kept.get(row);
      let entry: RowReview;
      if (before && before.base === base && before.checks === current) entry = before.entry;
      else {
        const duplicateAt = duplicateOf(row, base.values, current.printed);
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
          before && before.base === base && before.entry.duplicateAt === duplicateAt && sameWarnings(before.entry.warnings, warnings)
            ? before.entry
            : { id: row.id, row, position: i + 1, values: base.values, snapshot: base.snapshot, render: base.render, warnings, duplicateAt, friday: base.friday };
      }
      if (entry.position !== i + 1) entry = { ...entry, position: i + 1 };
      if (!before || before.entry !== entry || before.checks !== current) kept.set(row, { entry, base, checks: current });
      return entry;
    });
    bases = nextBases;
    return entries;
  };
}
