/**
 * The batch on its way to the printer, kept for the page's life: the template, the wizard's step,
 * the source and its mapping or plan, the rows, the defaults that fill what rows lack, and the state
 * of the print run. Rows are only ever replaced through a merge, so edits, printed rows and drafts
 * survive a new mapping or plan; drafts no row keeps are deleted.
 */
import { create, type StoreApi, type UseBoundStore } from "zustand";
import type { ChequesRepo } from "@/app/data/repos";
import type { BatchesRepo, BatchSource } from "@/app/data/repos/batches";
import { getServices } from "@/app/data/services";
import type { RunLanguage } from "@/app/model/language";
import { firstOpenPosition, mergeRows, type BatchDefaults, type BatchRow } from "./batchRows";
import { storedBatchRows } from "./storedBatch";
import type { DateOrder } from "./dateText";
import type { ImportNotice, RoundTo } from "./extractRows";
import type { ColumnMapping } from "./mapping";
import type { PlanOneOff, PlanSeries } from "./plan";
import type { ReviewFilter } from "./review";
import type { ImportedWorkbook } from "./sheets/sheet";
import type { TableRange } from "./tableRange";

/** 0 source, 1 mapping or plan, 2 review. */
export type BatchStep = 0 | 1 | 2;
export type BatchSourceKind = "file" | "paste" | "generator";

export interface BatchData {
  templateId: string | null;
  step: BatchStep;
  sourceKind: BatchSourceKind;
  /** The file name, the paste source's label, or null for a plan. */
  sourceName: string | null;
  workbook: ImportedWorkbook | null;
  /** The file the workbook was read from, for reading another of its sheets when one is chosen. */
  sourceFile: { bytes: Uint8Array; name: string } | null;
  sheetIndex: number;
  range: TableRange | null;
  mapping: ColumnMapping;
  dateOrder: DateOrder;
  roundTo: RoundTo;
  notices: ImportNotice[];
  series: PlanSeries[];
  oneOffs: PlanOneOff[];
  /** Plan cheques carry their instalment number n of total. */
  numbered: boolean;
  rows: BatchRow[];
  defaults: BatchDefaults;
  run: RunLanguage;
  selection: string[];
  batchId: string | null;
  /** The 1-based row position printing starts from. */
  resumeFrom: number;
  pauseAfterFirst: boolean;
  reviewFilter: ReviewFilter;
}

export interface BatchState extends BatchData {
  set(change: Partial<BatchData>): void;
  updateRow(id: string, change: Partial<BatchRow>): void;
  /** `updateRow` for many rows at once: one new row list, one notice to the screens. */
  updateRows(changes: ReadonlyMap<string, Partial<BatchRow>>): void;
  /** Merges the new rows with the batch's, sets the further state, and deletes the dropped drafts. */
  applyRows(rows: BatchRow[], further?: Partial<BatchData>): Promise<void>;
  /** A fresh batch for the template; the drafts of the old rows are deleted. */
  resetForTemplate(templateId: string | null): Promise<void>;
}

export function defaultBatchData(): BatchData {
  return {
    templateId: null,
    step: 0,
    sourceKind: "file",
    sourceName: null,
    workbook: null,
    sourceFile: null,
    sheetIndex: 0,
    range: null,
    mapping: {},
    dateOrder: "DMY",
    roundTo: "piastres",
    notices: [],
    series: [],
    oneOffs: [],
    numbered: true,
    rows: [],
    defaults: { payee: "", fields: {} },
    run: "template",
    selection: [],
    batchId: null,
    resumeFrom: 1,
    pauseAfterFirst: true,
    reviewFilter: "all",
  };
}

export const DROP_DRAFTS_FAILED = "batch: could not remove unconfirmed drafts";

export interface BatchStoreDeps {
  cheques: () => Pick<ChequesRepo, "removeDrafts">;
  /** The stored batches a batch read again may be; none where a batch is never looked for. */
  batches?: () => Pick<BatchesRepo, "storedRows">;
}

/**
 * Deletes drafts no row keeps. It never stops the user: on failure the drafts stay (the history
 * shows them as not printed) and the failure is logged.
 */
export async function dropDrafts(cheques: () => Pick<ChequesRepo, "removeDrafts">, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  try {
    await cheques().removeDrafts(ids);
  } catch (error) {
    console.warn(DROP_DRAFTS_FAILED, error);
  }
}

const onPlanStep = (state: BatchData): boolean => state.step === 1 && state.sourceKind === "generator";

export const STORED_BATCH_FAILED = "batch: could not look for the batch's stored cheques";

/** The `batches` source a batch's rows come from. */
export function batchSource(kind: BatchSourceKind): BatchSource {
  return kind === "generator" ? "generator" : "excel";
}

/**
 * The rows read from a sheet the program printed from before (after a restart, or after the batch
 * was set aside): merged with the newest stored batch of the same template and source that any of
 * them belongs to, so printed rows come back printed and rows sent but never answered for come back
 * sent. Null when no stored batch is theirs. A plan's rows are never looked for: a plan lives only
 * in the page.
 */
async function resumedBatch(
  deps: BatchStoreDeps,
  state: Pick<BatchData, "templateId" | "sourceKind" | "sourceName">,
  rows: BatchRow[],
): Promise<{ batchId: string; rows: BatchRow[]; dropped: string[] } | null> {
  if (!deps.batches || state.templateId === null || state.sourceKind === "generator" || rows.length === 0) return null;
  let stored: Awaited<ReturnType<BatchesRepo["storedRows"]>>;
  try {
    stored = await deps.batches().storedRows(state.templateId, batchSource(state.sourceKind), state.sourceName);
  } catch (error) {
    console.warn(STORED_BATCH_FAILED, error);
    return null;
  }
  for (const batch of stored) {
    const merged = mergeRows(storedBatchRows(batch.cheques), rows);
    if (merged.matched > 0) return { batchId: batch.batchId, rows: merged.rows, dropped: merged.dropped };
  }
  return null;
}

export type BatchStore = UseBoundStore<StoreApi<BatchState>>;

export function createBatchStore(deps: BatchStoreDeps): BatchStore {
  return create<BatchState>()((set, get) => ({
    ...defaultBatchData(),
    set(change) {
      set(change);
    },
    updateRow(id, change) {
      set((state) => ({ rows: state.rows.map((row) => (row.id === id ? { ...row, ...change, id } : row)) }));
    },
    updateRows(changes) {
      if (changes.size === 0) return;
      set((state) => ({
        rows: state.rows.map((row) => {
          const change = changes.get(row.id);
          return change ? { ...row, ...change, id: row.id } : row;
        }),
      }));
    },
    async applyRows(rows, further = {}) {
      const state = get();
      const merged = mergeRows(state.rows, rows);
      let batchId = merged.rows.some((row) => row.chequeId !== null) ? (further.batchId ?? state.batchId) : null;
      let next = merged.rows;
      const dropped = [...merged.dropped];
      if (batchId === null) {
        const resumed = await resumedBatch(deps, { ...state, ...further }, next);
        if (resumed) {
          batchId = resumed.batchId;
          next = resumed.rows;
          dropped.push(...resumed.dropped);
        }
      }
      set({
        ...further,
        rows: next,
        selection: [],
        resumeFrom: firstOpenPosition(next),
        reviewFilter: "all",
        batchId,
      });
      await dropDrafts(deps.cheques, dropped);
    },
    async resetForTemplate(templateId) {
      const state = get();
      const { dropped } = mergeRows(state.rows, []);
      const next: BatchData = { ...defaultBatchData(), templateId, sourceKind: state.sourceKind };
      if (onPlanStep(state)) {
        // The plan is the user's typing, not tied to the template: it carries over, with the step.
        Object.assign(next, {
          step: state.step,
          series: state.series,
          oneOffs: state.oneOffs,
          numbered: state.numbered,
          defaults: { payee: state.defaults.payee, fields: {} },
        });
      }
      set(next);
      await dropDrafts(deps.cheques, dropped);
    },
  }));
}

/** The page's one batch. */
export const batchStore: BatchStore = createBatchStore({
  cheques: () => getServices().repos.cheques,
  batches: () => getServices().repos.batches,
});
