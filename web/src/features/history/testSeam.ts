/**
 * Under test automation only, the history screens' reads can be timed on their own, without a
 * screen drawing: the benchmark of a large history measures them here.
 */
import { getServices } from "@/app/data/services";
import { exposeTestSeam } from "@/app/platform/testSeam";

export const HISTORY_TEST_SEAM = "__TALLYQUILL_HISTORY_TEST__";

export interface HistoryTestSeam {
  /**
   * The reads a history screen makes when it opens, made bare, one after another: the totals of the
   * batched and of the single cheques, the tab's first page (60 batches or 100 single cheques) and
   * whether anything is stored. Answers how long they took, in milliseconds.
   */
  reads(tab: "batches" | "single"): Promise<number>;
}

export function attachHistoryTestSeam(): void {
  exposeTestSeam<HistoryTestSeam>(HISTORY_TEST_SEAM, {
    async reads(tab) {
      const history = getServices().repos.history;
      const started = performance.now();
      await history.summary({ scope: "batched" });
      await history.summary({ scope: "single" });
      if (tab === "batches") await history.batchPage({}, { limit: 60 });
      else await history.page({ scope: "single" }, { limit: 100 });
      await history.hasAny();
      return performance.now() - started;
    },
  });
}
