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

/** A cheque's own columns as record keys: everything but its snapshot. */
export interface ChequeFields {
  id: string;
  batchId: string | null;
  templateId: string;
  values: ChequeValues;
  serialNo: string | null;
  status: ChequeStatus;
  printedAt: string | null;
  printerName: string | null;
  outputPath: string | null;
  language: PrintedLanguage | null;
  createdAt: string;
}

export interface ChequeRecord extends ChequeFields {
  snapshot: ChequeSnapshot;
}

export function printedLanguage(value: unknown): PrintedLanguage | null {
  return value === "ar" || value === "en" || value === "mixed" ? value : null;
}

/** The cheque columns of a row (a history entry's too); fails when the values cannot be read. */
export function chequeFieldsFromRow(row: SqlRow): ChequeFields {
  return {
    id: String(row.id),
    batchId: textOrNull(row.batch_id),
    templateId: String(row.template_id),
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

/** A `cheques` row as a record; fails when its JSON, snapshot or values cannot be read. */
export function chequeFromRow(row: SqlRow): ChequeRecord {
  const snapshot = readSnapshot(parseJson(row.template_snapshot_json));
  return { ...chequeFieldsFromRow(row), snapshot };
}
