import {
  chequeStatusSchema,
  chequeValuesSchema,
  type ChequeSnapshot,
  type ChequeStatus,
  type ChequeValues,
} from "../../model/cheque";
import { readSnapshot } from "../../model/upgrade";
import type { SqlRow } from "../dbClient";
import { parseJson, textOrNull } from "./shared";

export type PrintedLanguage = "ar" | "en" | "mixed";

export interface ChequeRecord {
  id: string;
  batchId: string | null;
  templateId: string;
  snapshot: ChequeSnapshot;
  values: ChequeValues;
  serialNo: string | null;
  status: ChequeStatus;
  printedAt: string | null;
  printerName: string | null;
  outputPath: string | null;
  language: PrintedLanguage | null;
  createdAt: string;
}

export function printedLanguage(value: unknown): PrintedLanguage | null {
  return value === "ar" || value === "en" || value === "mixed" ? value : null;
}

/** A `cheques` row as a record; fails when its JSON, snapshot or values cannot be read. */
export function chequeFromRow(row: SqlRow): ChequeRecord {
  return {
    id: String(row.id),
    batchId: textOrNull(row.batch_id),
    templateId: String(row.template_id),
    snapshot: readSnapshot(parseJson(row.template_snapshot_json)),
    values: chequeValuesSchema.parse(parseJson(row.values_json)),
    serialNo: textOrNull(row.serial_no),
    status: chequeStatusSchema.parse(row.status),
    printedAt: textOrNull(row.printed_at),
    printerName: textOrNull(row.printer_name),
    outputPath: textOrNull(row.output_path),
    language: printedLanguage(row.language),
    createdAt: String(row.created_at),
  };
}
