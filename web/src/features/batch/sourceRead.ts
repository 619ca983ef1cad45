/** Reading a source into the batch: its table detected, the mapping step next. */
import { fileBytes, type ChosenBytes } from "@/app/files";
import { rowsFromSheet } from "./batchRows";
import { textWorkbook } from "./sheets/delimitedText";
import { batchStore, type BatchData, type BatchSourceKind, type BatchStore } from "./batchStore";
import type { Extraction } from "./extractRows";
import { MAX_FILE_BYTES, ReadRefused } from "./sheets/readLimits";
import { readFailureTextKeys, readSpreadsheet, type ReadFailureText } from "./sheets/readSpreadsheet";
import type { ImportedWorkbook } from "./sheets/sheet";
import { detectTable } from "./tableRange";

type ReadFailure = ReadFailureText;

/**
 * Opens the workbook's first sheet. The batch's rows stay until the mapping step makes the new ones,
 * which then merge with them through their origins: a sheet corrected and read again keeps its
 * printed rows printed, its hand edits and its drafts, and stays one batch. Drafts no new row takes
 * over are deleted then.
 */
export function openWorkbook(
  workbook: ImportedWorkbook,
  sourceName: string,
  sourceKind: BatchSourceKind,
  store: BatchStore = batchStore,
  sourceFile: BatchData["sourceFile"] = null,
): void {
  const first = workbook.sheets[0];
  store.getState().set({
    workbook,
    sourceFile,
    sourceKind,
    sourceName,
    sheetIndex: 0,
    range: first ? detectTable(first) : null,
    mapping: {},
    notices: [],
    step: 1,
  });
}

/** The mapping step's rows go to review, merged with the rows the batch had. */
export function reviewExtraction(extraction: Pick<Extraction, "rows" | "notices">, store: BatchStore = batchStore): Promise<void> {
  return store.getState().applyRows(rowsFromSheet(extraction.rows), { notices: extraction.notices, step: 2 });
}

/** A dropped file, or one the host read from its open dialog. */
export type SourceFile = File | ChosenBytes;

/** Null when read; else the `batch` keys of the message, and the step stays. */
export async function readDroppedFile(file: SourceFile): Promise<ReadFailure | null> {
  let workbook: ImportedWorkbook;
  let bytes: Uint8Array;
  try {
    // A dropped file past the bound is refused before it is read into the page.
    if (file instanceof File && file.size > MAX_FILE_BYTES) throw new ReadRefused({ kind: "file", size: file.size, limit: MAX_FILE_BYTES });
    bytes = await fileBytes(file);
    workbook = await readSpreadsheet(bytes, file.name);
  } catch (error) {
    console.warn("batch: could not read the file", error);
    return readFailureTextKeys(error);
  }
  // The bytes are kept only while another sheet may still be read from them: a text file of
  // hundreds of megabytes is not held once its one sheet is.
  const others = workbook.sheets.some((sheet) => sheet.unread);
  openWorkbook(workbook, file.name, "file", batchStore, others ? { bytes, name: file.name } : null);
  return null;
}

/**
 * Reads the workbook's sheet `index` when it is chosen (only the sheet in use is ever read) and
 * detects its table. Null when read; else the `batch` keys of the message, and the sheet in use stays.
 */
export async function readWorkbookSheet(index: number, store: BatchStore = batchStore): Promise<ReadFailure | null> {
  const { workbook, sourceFile } = store.getState();
  const sheet = workbook?.sheets[index];
  if (!workbook || !sheet) return null;
  let next = workbook;
  if (sheet.unread && sourceFile) {
    try {
      next = await readSpreadsheet(sourceFile.bytes, sourceFile.name, index);
    } catch (error) {
      console.warn("batch: could not read the file", error);
      return readFailureTextKeys(error);
    }
  }
  const chosen = next.sheets[index];
  store.getState().set({ workbook: next, sheetIndex: index, range: chosen ? detectTable(chosen) : null, mapping: {} });
  return null;
}

export async function readPastedRows(text: string, label: string): Promise<ReadFailure | null> {
  let workbook: ImportedWorkbook;
  try {
    workbook = textWorkbook(text, label);
  } catch (error) {
    console.warn("batch: could not read the pasted rows", error);
    return readFailureTextKeys(error);
  }
  openWorkbook(workbook, label, "paste");
  return null;
}
