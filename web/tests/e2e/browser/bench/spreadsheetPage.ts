// Runs in the page (served by Vite from source): makes a 50,000-row workbook with SheetJS and times
// the program's reader against the library's bare read of the same bytes, then table detection and
// row extraction. Large results stay on `window` between calls so the suite can weigh them.
import * as XLSX from "@e965/xlsx";
import { extractRows } from "@/features/batch/extractRows";
import { autoMapColumns, synonymTargets, targetKinds } from "@/features/batch/mapping";
import { readSpreadsheet, WORKBOOK_READ_OPTIONS } from "@/features/batch/sheets/readSpreadsheet";
import { cellText } from "@/features/batch/sheets/sheet";
import { sheetFromWorkbook, type NumberFormats } from "@/features/batch/sheets/workbookCells";
import { detectTable } from "@/features/batch/tableRange";
import { median } from "./benchFigures";

const ROWS = 50_000;
const arabicNames = ["أحمد علي", "محمود حسن", "شركة النيل للتجارة", "سارة إبراهيم", "مؤسسة الأمل"];
const englishNames = ["Acme Trading", "Nile Supplies Ltd", "Omar Farouk", "Delta Contractors", "Sara Ibrahim"];

/** Payee, amount (some as grouped text), due date (a date cell, or a slashed text), memo. */
function workbookBytes(strayInIV: boolean): Uint8Array {
  const rows: unknown[][] = [["Payee", "Amount", "Due date", "Memo"]];
  for (let i = 1; i < ROWS; i++) {
    const payee = i % 2 === 0 ? arabicNames[i % arabicNames.length] : englishNames[i % englishNames.length];
    const amount = i % 5 === 0 ? `${(1000 + i).toLocaleString("en-US")}.50` : 1000 + (i % 997) * 12.25;
    const date = i % 3 === 0 ? `${1 + (i % 28)}/${1 + (i % 12)}/2026` : { t: "n", v: 46023 + (i % 365), z: "dd/mm/yyyy" };
    rows.push([`${payee} ${i}`, amount, date, i % 4 === 0 ? "قسط" : "instalment"]);
  }
  const sheet = XLSX.utils.aoa_to_sheet(rows);
  if (strayInIV) XLSX.utils.sheet_add_aoa(sheet, [["stray"]], { origin: { r: 7, c: 255 } });
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, "Cheques");
  return new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx", compression: true }) as ArrayBuffer);
}

const round = (ms: number) => Math.round(ms);

declare global {
  interface Window {
    benchFiles?: { plain: Uint8Array; padded: Uint8Array };
    benchKept?: unknown;
  }
}

export function makeFiles(): { plainBytes: number; paddedBytes: number } {
  window.benchFiles = { plain: workbookBytes(false), padded: workbookBytes(true) };
  return { plainBytes: window.benchFiles.plain.length, paddedBytes: window.benchFiles.padded.length };
}

export interface ReadFigures {
  runs: number;
  readSpreadsheetMs: number;
  bareReadMs: number;
  /** The reader's own work on the library's result: cells converted, checked and trimmed. */
  conversionMs: number;
  ratio: number;
}

/**
 * `readSpreadsheet` and the bare `XLSX.read`, median of `runs` each. They take turns going first, so
 * neither always pays for collecting the other's garbage.
 */
export async function timeReads(which: "plain" | "padded", runs: number): Promise<ReadFigures> {
  const bytes = window.benchFiles![which];
  const ours: number[] = [];
  const bare: number[] = [];
  const timeOurs = async () => {
    const start = performance.now();
    await readSpreadsheet(bytes, "bench.xlsx");
    ours.push(performance.now() - start);
  };
  const timeBare = () => {
    const start = performance.now();
    XLSX.read(bytes, WORKBOOK_READ_OPTIONS);
    bare.push(performance.now() - start);
  };
  for (let run = 0; run < runs; run++) {
    if (run % 2 === 0) {
      await timeOurs();
      timeBare();
    } else {
      timeBare();
      await timeOurs();
    }
  }
  const book = XLSX.read(bytes, WORKBOOK_READ_OPTIONS);
  const conversion: number[] = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    for (const name of book.SheetNames) sheetFromWorkbook(name, book.Sheets[name]!["!data"] ?? [], false, XLSX.SSF as NumberFormats);
    conversion.push(performance.now() - start);
  }
  const readSpreadsheetMs = median(ours);
  const bareReadMs = median(bare);
  return {
    runs,
    readSpreadsheetMs: round(readSpreadsheetMs),
    bareReadMs: round(bareReadMs),
    conversionMs: round(median(conversion)),
    ratio: Math.round((readSpreadsheetMs / bareReadMs) * 100) / 100,
  };
}

/** Keeps one result on `window` (or drops it) so the suite can weigh what it holds. */
export async function keep(what: "nothing" | "ours-plain" | "ours-padded" | "bare-plain" | "bare-padded"): Promise<string> {
  window.benchKept = null;
  if (what === "nothing") return "";
  const [who, which] = what.split("-") as ["ours" | "bare", "plain" | "padded"];
  const bytes = window.benchFiles![which];
  window.benchKept = who === "ours" ? await readSpreadsheet(bytes, "bench.xlsx") : XLSX.read(bytes, WORKBOOK_READ_OPTIONS);
  if (who === "ours") {
    const sheet = (window.benchKept as Awaited<ReturnType<typeof readSpreadsheet>>).sheets[0]!;
    return `${sheet.cells.length} × ${sheet.cells[0]?.length ?? 0}`;
  }
  return "";
}

export interface TableFigures {
  runs: number;
  detectMs: number;
  extractMs: number;
  rows: number;
  range: string;
  total: string;
  withIssues: number;
}

export async function timeTable(runs: number): Promise<TableFigures> {
  const book = await readSpreadsheet(window.benchFiles!.plain, "bench.xlsx");
  const sheet = book.sheets[0]!;
  const detect: number[] = [];
  const extract: number[] = [];
  let figures: Omit<TableFigures, "runs" | "detectMs" | "extractMs"> = { rows: 0, range: "", total: "", withIssues: 0 };
  for (let run = 0; run < runs; run++) {
    let start = performance.now();
    const range = detectTable(sheet);
    detect.push(performance.now() - start);
    if (!range) throw new Error("no table found");
    const headers = sheet.cells[range.headerRow]!.slice(range.firstCol, range.lastCol + 1).map(cellText);
    start = performance.now();
    const mapping = autoMapColumns(headers);
    const result = extractRows(sheet, range, mapping, { kinds: targetKinds(synonymTargets), dateOrder: "DMY", roundTo: "piastres" });
    extract.push(performance.now() - start);
    figures = {
      rows: result.rows.length,
      range: `${range.firstCol},${range.headerRow}..${range.lastCol},${range.lastDataRow}`,
      total: result.total,
      withIssues: result.rows.filter((row) => row.issues.length > 0).length,
    };
  }
  return { runs, detectMs: round(median(detect)), extractMs: round(median(extract)), ...figures };
}
