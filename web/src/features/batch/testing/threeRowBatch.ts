// A batch of three rows (Sara, Omar, Mona) read from a file, in the batch store, with the context that
// prints them over a test database: the small batch the screens' tests print and answer for.
import type { Repos } from "@/app/data/repos";
import { sampleSnapshot } from "@/app/data/repos/testing/fixtures";
import type { Template } from "@/app/model/template";
import type { BatchPrintContext } from "../batchPrint";
import { rowsFromSheet } from "../batchRows";
import { batchStore, defaultBatchData } from "../batchStore";

export async function threeRowBatch(template: Template, repos: Repos): Promise<BatchPrintContext> {
  batchStore.setState({ ...defaultBatchData(), templateId: template.id });
  const extracted = ["Sara", "Omar", "Mona"].map((payee, i) => ({ sourceRow: i + 2, values: { payee, amount: `${i + 1}00`, date: "2026-05-01" }, issues: [] }));
  await batchStore.getState().applyRows(rowsFromSheet(extracted), { templateId: template.id, sourceKind: "file", sourceName: "may.csv", step: 2 });
  return {
    store: batchStore,
    template,
    snapshotOfRow: () => ({ run: "template", snapshot: sampleSnapshot(), language: "en" }),
    cheques: repos.cheques,
    batches: repos.batches,
    touchPayees: async () => undefined,
    now: () => new Date().toISOString(),
  };
}
