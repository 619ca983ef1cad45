// The spreadsheet reader in Chromium: the page's TextDecoder and the library as the page loads it
// read every fixture file exactly as the reader does under Node; SheetJS loads only for workbooks.
import { afterAll, beforeAll, expect, it } from "vitest";
import { readSpreadsheet, WorkbookReadError } from "@/features/batch/sheets/readSpreadsheet";
import * as files from "@/features/batch/sheets/testdata/spreadsheetFiles";
import { libreOfficeStyleOds } from "@/features/batch/sheets/testdata/zipFiles";
import { zipEntries } from "@/features/batch/sheets/zipDirectory";
import type { ReadAnswer } from "./harness/fixtures/spreadsheet-reader";
import { openHarness, type HarnessSession } from "./support";

let harness: HarnessSession;
const requests: string[] = [];
const workers: string[] = [];

beforeAll(async () => {
  harness = await openHarness();
  harness.page.on("request", (request) => requests.push(request.url()));
  harness.page.on("worker", (worker) => workers.push(worker.url()));
  await harness.open("spreadsheet-reader");
});
afterAll(async () => {
  await harness?.close();
});

async function readInPage(file: files.SpreadsheetFile): Promise<ReadAnswer> {
  const base64 = Buffer.from(file.bytes).toString("base64");
  return harness.page.evaluate(([data, name]) => window.readSpreadsheetFile!(data, name), [base64, file.name] as const);
}

async function readInNode(file: files.SpreadsheetFile): Promise<ReadAnswer> {
  try {
    return { ok: true, workbook: await readSpreadsheet(file.bytes, file.name) };
  } catch (error) {
    const known = error as WorkbookReadError;
    return { ok: false, name: known.name, code: known.code, message: String(error) };
  }
}

const loadsLibrary = () => requests.some((url) => /e965[_/]xlsx/.test(url));

it("reads text files with the page's decoders and never loads the spreadsheet library for them", async () => {
  for (const file of [files.windows1256Csv(), files.utf8Csv(), files.utf16TabText()]) {
    expect(await readInPage(file), file.name).toEqual(await readInNode(file));
  }
  const arabic = await readInPage(files.windows1256Csv());
  expect(arabic.ok && arabic.workbook.sheets[0]!.cells[1]![0]).toEqual({ kind: "text", text: "أحمد علي" });
  const utf16 = await readInPage(files.utf16TabText());
  expect(utf16.ok && utf16.workbook.sheets[0]!.cells[2]![0]).toEqual({ kind: "text", text: "Acme, Trading" });
  expect(loadsLibrary()).toBe(false);
});

it("reads workbooks, odd ones and broken ones as under Node, loading the library on demand", async () => {
  const workbooks = [
    files.tableWorkbook("xlsx"),
    files.tableWorkbook("xls"),
    files.tableWorkbook("ods"),
    files.date1904Workbook(),
    files.formulaWithoutValueWorkbook(),
    files.formattedNumberWorkbook(),
    files.wideWorkbook(256),
    files.cutWorkbook(),
    files.noiseBehindZipHeader(),
    files.passwordProtectedWorkbook(),
  ];
  for (const file of workbooks) {
    expect(await readInPage(file), file.name).toEqual(await readInNode(file));
  }
  expect(loadsLibrary()).toBe(true);
  expect(await readInPage(files.passwordProtectedWorkbook())).toMatchObject({ ok: false, name: "WorkbookReadError", code: "encrypted" });
  const table = await readInPage(files.tableWorkbook("xlsx"));
  expect(table.ok && table.workbook.sheets[0]!.cells[2]![1]).toEqual({ kind: "number", value: 1234.5, isDate: false, display: "1,234.50" });
  // An OpenDocument cell shows the text its paragraph holds (here as the library wrote it).
  const ods = await readInPage(files.tableWorkbook("ods"));
  expect(ods.ok && ods.workbook.sheets[0]!.cells[2]![1]).toEqual({ kind: "number", value: 1234.5, isDate: false, display: "1234.5" });
});

it("reads an OpenDocument table on threads of its own (one parses, one inflates), whole or damaged, as under Node", async () => {
  const bytes = await libreOfficeStyleOds(3_000);
  const content = zipEntries(bytes).find((entry) => entry.name === "content.xml")!;
  const damaged = bytes.slice();
  damaged[content.dataOffset + content.compressedSize - 200]! ^= 0x5a;
  const threads = () => [/odsContent\.worker/, /partText\.worker/].map((name) => workers.filter((url) => name.test(url)).length);
  const before = threads();
  const whole = { name: "cheques.ods", bytes };
  expect(await readInPage(whole)).toEqual(await readInNode(whole));
  const refused = await readInPage({ name: "damaged.ods", bytes: damaged });
  expect(refused).toEqual(await readInNode({ name: "damaged.ods", bytes: damaged }));
  expect(refused).toMatchObject({ ok: false, code: "unreadable" });
  expect(threads().map((count, i) => count - before[i]!)).toEqual([2, 2]);
});

it("reads a large OpenDocument table split between two parsing threads, as under Node", async () => {
  // Some 9 MiB of content: past the size from which two threads parse it.
  const bytes = await libreOfficeStyleOds(7_000);
  expect(zipEntries(bytes).find((entry) => entry.name === "content.xml")!.size).toBeGreaterThan(8 * 1024 * 1024);
  const threads = () => [/odsContent\.worker/, /odsTail\.worker/, /partText\.worker/].map((name) => workers.filter((url) => name.test(url)).length);
  const before = threads();
  const file = { name: "cheques.ods", bytes };
  const read = await readInPage(file);
  expect(read).toEqual(await readInNode(file));
  expect(read.ok && read.workbook.sheets[0]!.cells).toHaveLength(7_000);
  expect(threads().map((count, i) => count - before[i]!)).toEqual([1, 1, 2]);
});
