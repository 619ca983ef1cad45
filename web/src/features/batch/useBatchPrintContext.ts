/** What printing and recording a batch needs of the page, for the template and run language in use. */
import { useMemo } from "react";
import { getServices } from "@/app/data/services";
import type { WordsSettings } from "@/app/model/cheque";
import type { RunLanguage } from "@/app/model/language";
import type { FieldLanguage, Template } from "@/app/model/template";
import { touchPayees } from "@/app/run";
import type { BatchPrintContext } from "./batchPrint";
import { batchStore } from "./batchStore";
import { createRowSnapshots } from "./rowRun";

export function useBatchPrintContext(template: Template, run: RunLanguage, lang: FieldLanguage, words: WordsSettings): BatchPrintContext {
  return useMemo<BatchPrintContext>(
    () => ({
      store: batchStore,
      template,
      snapshotOfRow: createRowSnapshots(template, run, lang, words),
      cheques: getServices().repos.cheques,
      batches: getServices().repos.batches,
      touchPayees: (names) => touchPayees(names),
      now: () => new Date().toISOString(),
    }),
    [template, run, lang, words],
  );
}
