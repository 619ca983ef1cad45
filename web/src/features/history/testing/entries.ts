import type { HistoryEntry } from "../../../app/data/repos/history";
import type { ChequeValues } from "../../../app/model/cheque";

type EntryInput = Partial<Omit<HistoryEntry, "values">> & { id: string; values?: Partial<ChequeValues> };

/** A history entry with plain defaults: a printed single cheque of "Main account". */
export function historyEntry({ values, ...fields }: EntryInput): HistoryEntry {
  return {
    batchId: null,
    templateId: "tpl-1",
    serialNo: null,
    status: "printed",
    printedAt: null,
    printerName: null,
    outputPath: null,
    language: null,
    createdAt: "2024-03-01T09:00:00.000Z",
    templateName: "Main account",
    batchName: null,
    batchCreatedAt: null,
    ...fields,
    values: { payee: "", amount: "", date: "", fields: {}, overrides: {}, instalment: null, ...values },
  };
}
