/** Reading a source into the batch: its rows replaced, its table detected, the mapping step next. */
import { readPastedText } from "./delimitedText";
import { batchStore, type BatchSourceKind } from "./batchStore";
import { readFailureTextKeys, readSpreadsheet } from "./readSpreadsheet";
import type { ImportedWorkbook } from "./sheet";
import { detectTable } from "./tableRange";

type ReadFailure = { title: string; body: string };

/** The rows go (their unconfirmed drafts deleted) and the workbook's first sheet is opened. */
export async function openWorkbook(workbook: ImportedWorkbook, sourceName: string, sourceKind: BatchSourceKind): Promise<void> {
  const first = workbook.sheets[0];
  await batchStore.getState().applyRows([], {
    workbook,
    sourceKind,
    sourceName,
    sheetIndex: 0,
    range: first ? detectTable(first) : null,
    mapping: {},
    notices: [],
    step: 1,
  });
}

/** Null when read; else the `batch` keys of the message, and the step stays. */
export async function readDroppedFile(file: File): Promise<ReadFailure | null> {
  let workbook: ImportedWorkbook;
  try {
    workbook = await readSpreadsheet(new Uint8Array(await file.arrayBuffer()), file.name);
  } catch (error) {
    console.warn("batch: could not read the file", error);
    return readFailureTextKeys(error);
  }
  await openWorkbook(workbook, file.name, "file");
  return null;
}

export async function readPastedRows(text: string, label: string): Promise<ReadFailure | null> {
  let workbook: ImportedWorkbook;
  try {
    workbook = { sheets: [{ ...readPastedText(text), name: label }], issues: [] };
  } catch (error) {
    console.warn("batch: could not read the pasted rows", error);
    return readFailureTextKeys(error);
  }
  await openWorkbook(workbook, label, "paste");
  return null;
}
