/**
 * The review of a batch kept per row: an edit makes a new row object, and only that row is
 * rendered and checked again. Everything a row's entry depends on besides the row itself is the
 * `shared` input; a change there redoes every row.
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

function sameShared(a: ReviewShared, b: ReviewShared): boolean {
  return (
    a.template === b.template &&
    a.defaults === b.defaults &&
    a.run === b.run &&
    a.interfaceLanguage === b.interfaceLanguage &&
    a.words === b.words &&
    a.measure === b.measure &&
    a.today === b.today &&
    a.printed === b.printed
  );
}

export function createReviewer(): Reviewer {
  let last: ReviewShared | null = null;
  let cache = new WeakMap<BatchRow, RowReview>();
  let snapshotOfRow: (row: BatchRow) => RowSnapshot = () => {
    throw new Error("no template");
  };
  let payeeField = false;
  let keepClear = false;

  return (rows, shared) => {
    if (last === null || !sameShared(last, shared)) {
      cache = new WeakMap();
      snapshotOfRow = createRowSnapshots(shared.template, shared.run, shared.interfaceLanguage, shared.words);
      payeeField = hasPayeeField(shared.template);
      keepClear = keepClearOverlaps(shared.template).length > 0;
      last = shared;
    }
    return rows.map((row, i) => {
      let entry = cache.get(row);
      // The same object while nothing about the row changed, so the table redraws only what did.
      if (entry && entry.position !== i + 1) {
        entry = { ...entry, position: i + 1 };
        cache.set(row, entry);
      }
      if (!entry) {
        const values = toBatchValues(row, shared.defaults);
        const snapshot = snapshotOfRow(row);
        const render = shared.measure ? renderCheque(snapshot.snapshot, values, { ...shared.words, measure: shared.measure }) : null;
        const duplicateAt = duplicateOf(row, values, shared.printed);
        const warnings = reviewWarnings(values, {
          hasPayeeField: payeeField,
          today: shared.today,
          overflow: render?.fields.some((field) => field.overflow) ?? false,
          keepClear,
          duplicate: duplicateAt !== null,
          importIssues: row.importIssues,
        });
        entry = { id: row.id, row, position: i + 1, values, snapshot, render, warnings, duplicateAt, friday: isFriday(values.date) };
        cache.set(row, entry);
      }
      return entry;
    });
  };
}
