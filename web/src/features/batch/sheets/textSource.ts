/**
 * A text spreadsheet's bytes (CSV, TXT) decoded and split as a stream: a megabyte at a time goes
 * through the decoder into the sheet, which stops taking text once it is full. A file of 500 MB is
 * never one string, and one cut at 50,000 rows is decoded no further than the next thing it holds.
 */
import { sheetNameOfFile, TextSheetReader } from "./delimitedText";
import type { ImportedWorkbook } from "./sheet";

const PIECE_BYTES = 1024 * 1024;

/** Reads the text through `decoder`; a strict decoder throws at the first byte it cannot read. */
function readWith(bytes: Uint8Array, decoder: TextDecoder, name: string): ImportedWorkbook {
  const reader = new TextSheetReader(name);
  let wanted = true;
  for (let at = 0; wanted && at < bytes.length; at += PIECE_BYTES) {
    wanted = reader.push(decoder.decode(bytes.subarray(at, at + PIECE_BYTES), { stream: true }));
  }
  if (wanted) reader.push(decoder.decode());
  return reader.end();
}

/**
 * One sheet of a text file. Files saved by Excel on Arabic Windows are windows-1256 unless saved as
 * "CSV UTF-8": strict UTF-8 comes first, as a windows-1256 text almost never happens to be valid
 * UTF-8 while the reverse always "works" and garbles every letter. A byte-order mark decides.
 */
export function readTextSpreadsheet(bytes: Uint8Array, fileName: string): ImportedWorkbook {
  const name = sheetNameOfFile(fileName);
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return readWith(bytes, new TextDecoder("utf-16le"), name);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return readWith(bytes, new TextDecoder("utf-16be"), name);
  try {
    return readWith(bytes, new TextDecoder("utf-8", { fatal: true }), name);
  } catch (error) {
    if (!(error instanceof TypeError)) throw error;
    // Not UTF-8: the Arabic Windows code page, where the platform has it.
  }
  let fallback: TextDecoder;
  try {
    fallback = new TextDecoder("windows-1256");
  } catch {
    fallback = new TextDecoder("utf-8");
  }
  return readWith(bytes, fallback, name);
}
