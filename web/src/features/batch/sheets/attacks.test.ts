// Files made to hurt a reader: damaged zips (flipped bytes, a directory that halves a size, an
// unknown compression method), an OpenDocument or HTML table that asks for billions of cells, rows
// written to make a pattern-matching reader quadratic, text of one endless line. Each is refused
// with its reason or cut with the sheet's notice; none is read as a shorter sheet without a word.
// How long each takes and what the page holds is measured in the desktop large-files test.
import { strToU8, zipSync } from "fflate";
import { beforeAll, describe, expect, it } from "vitest";
import { readFailureTextKeys, readSpreadsheet, WorkbookReadError } from "./readSpreadsheet";
import { excelStyleWorkbook } from "./testdata/zipFiles";

async function refusal(bytes: Uint8Array, name: string): Promise<WorkbookReadError> {
  const error: unknown = await readSpreadsheet(bytes, name).then(
    () => null,
    (thrown: unknown) => thrown,
  );
  expect(error).toBeInstanceOf(WorkbookReadError);
  return error as WorkbookReadError;
}

/** Where the central directory entry and local header of the entry named `name` are. */
function headersOf(bytes: Uint8Array, name: string): { central: number; local: number; data: number; size: number } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const encoded = strToU8(name);
  for (let at = bytes.length - 46; at >= 0; at--) {
    if (view.getUint32(at, true) !== 0x02014b50 || view.getUint16(at + 28, true) !== encoded.length) continue;
    if (!encoded.every((byte, i) => bytes[at + 46 + i] === byte)) continue;
    const local = view.getUint32(at + 42, true);
    const data = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    return { central: at, local, data, size: view.getUint32(at + 20, true) };
  }
  throw new Error(`no entry ${name}`);
}

const SHEET = "xl/worksheets/sheet1.xml";
let workbook: Uint8Array;

beforeAll(async () => {
  workbook = await excelStyleWorkbook([{ name: "Cheques", rows: 2_000 }]);
});

describe("damaged zips", () => {
  const changed = (change: (bytes: Uint8Array, view: DataView) => void) => {
    const bytes = workbook.slice();
    change(bytes, new DataView(bytes.buffer));
    return bytes;
  };

  it.each([
    [
      "64 flipped bytes in the sheet",
      () =>
        changed((bytes) => {
          const { data, size } = headersOf(bytes, SHEET);
          for (let i = 0; i < 64; i++) bytes[data + Math.floor((size * (i + 1)) / 66)]! ^= 0x5a;
        }),
      ["crc", "inflate", "xml", "size"],
    ],
    [
      "a directory and local header that halve the sheet's size",
      () =>
        changed((bytes, view) => {
          const { central, local } = headersOf(bytes, SHEET);
          view.setUint32(central + 24, Math.floor(view.getUint32(central + 24, true) / 2), true);
          view.setUint32(local + 22, Math.floor(view.getUint32(local + 22, true) / 2), true);
        }),
      ["size"],
    ],
    [
      "a directory alone that halves the sheet's size",
      () =>
        changed((bytes, view) => {
          const { central } = headersOf(bytes, SHEET);
          view.setUint32(central + 24, Math.floor(view.getUint32(central + 24, true) / 2), true);
        }),
      ["directory"],
    ],
    [
      "a CRC changed in both headers",
      () =>
        changed((bytes, view) => {
          const { central, local } = headersOf(bytes, SHEET);
          view.setUint32(central + 16, view.getUint32(central + 16, true) ^ 1, true);
          view.setUint32(local + 14, view.getUint32(local + 14, true) ^ 1, true);
        }),
      ["crc"],
    ],
    [
      "an unknown compression method",
      () =>
        changed((bytes, view) => {
          const { central, local } = headersOf(bytes, SHEET);
          view.setUint16(central + 10, 99, true);
          view.setUint16(local + 8, 99, true);
        }),
      ["method"],
    ],
    ["a file cut short", () => workbook.slice(0, workbook.length - 200), ["directory"]],
  ])("refuses %s, saying which part and why", async (_, make, reasons) => {
    const error = await refusal(make(), "damaged.xlsx");
    expect(error.code).toBe("unreadable");
    expect(reasons).toContain(error.damage?.reason);
    const text = readFailureTextKeys(error);
    expect(text.title).toBe("source.readFailed.unreadable.title");
    expect(text.body).toBe(`source.readFailed.damaged.${error.damage!.reason}`);
    if (error.damage!.reason !== "directory") expect(error.damage!.part).toBe(SHEET);
  });
});

const ODS_NS =
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"';

describe("tables that ask for billions of cells", () => {
  it.each(["cheques.fods", "cheques.xls"])("a flat OpenDocument file of a kilobyte named %s is cut to the cells a sheet keeps", async (name) => {
    const flat =
      `<?xml version="1.0" encoding="UTF-8"?><office:document ${ODS_NS} office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>` +
      '<table:table table:name="Bomb"><table:table-row table:number-rows-repeated="2147483647"><table:table-cell table:number-columns-repeated="2147483647" office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell></table:table-row></table:table>' +
      "</office:spreadsheet></office:body></office:document>";
    expect(flat.length).toBeLessThan(1024);
    const book = await readSpreadsheet(strToU8(flat), name);
    expect(book.sheets[0]!.cells).toHaveLength(7_812);
    expect(book.sheets[0]!.cells[0]).toHaveLength(256);
    expect(book.issues).toEqual([{ code: "sheet-truncated", sheet: "Bomb", rows: 7_812, cut: ["cols", "cells"] }]);
  });

  it("the same repeats in an ODS whose other table is read for its name", async () => {
    const content =
      `<office:document-content ${ODS_NS}><office:body><office:spreadsheet><table:table table:name="S"><table:table-row table:number-rows-repeated="1000000">` +
      '<table:table-cell table:number-columns-repeated="1000" office:value-type="string"><text:p>x</text:p></table:table-cell>' +
      '</table:table-row></table:table><table:table table:name="T"><table:table-row><table:table-cell office:value-type="string"><text:p>y</text:p></table:table-cell></table:table-row></table:table>' +
      "</office:spreadsheet></office:body></office:document-content>";
    const bytes = zipSync({ mimetype: [strToU8("application/vnd.oasis.opendocument.spreadsheet"), { level: 0 }], "content.xml": strToU8(content) });
    const other = await readSpreadsheet(bytes, "repeats.ods", 1);
    expect(other.sheets.map((sheet) => [sheet.name, sheet.cells.length])).toEqual([
      ["S", 0],
      ["T", 1],
    ]);
  });

  it("an HTML table saved as .xls with spans of two billion is read within the limits", async () => {
    const html = '<table><tr><td colspan="2147483647" rowspan="2147483647">Payee</td><td>Amount</td></tr><tr><td>Nile</td><td>100</td></tr></table>';
    const book = await readSpreadsheet(strToU8(html), "bomb.xls");
    expect(book.sheets[0]!.cells.length).toBeLessThanOrEqual(2);
    expect(book.sheets[0]!.cells[0]![0]).toEqual({ kind: "text", text: "Payee" });
    expect(book.issues).toEqual([{ code: "sheet-truncated", sheet: "Sheet1", rows: 50_000, cut: ["cols"] }]);
  });

  it("an HTML table of more spanning cells than a table of cheques holds is refused", async () => {
    const html = `<table>${'<tr><td colspan="2">a</td><td>b</td></tr>'.repeat(300)}</table>`;
    const error = await refusal(strToU8(html), "spans.xls");
    expect(error.refusal).toEqual({ kind: "spans", limit: 256 });
  });
});

describe("crafted rows", () => {
  it("a megabyte of prefixed cells never closed is refused as damaged", async () => {
    const sheet = `<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1">${'<x:c r="A1" t="s"><x:v>0</x:v>'.repeat(34_000)}</x:row></x:sheetData></x:worksheet>`;
    expect(sheet.length).toBeGreaterThan(1_000_000);
    const bytes = zipSync({
      "[Content_Types].xml": strToU8('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'),
      "xl/workbook.xml": strToU8(
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
      ),
      "xl/_rels/workbook.xml.rels": strToU8(
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
      ),
      [SHEET]: strToU8(sheet),
    });
    const error = await refusal(bytes, "quadratic.xlsx");
    expect(error.damage).toEqual({ part: SHEET, reason: "xml" });
  });

  it("a one-line CSV of 20 MB keeps its first 256 fields and says the columns were cut", async () => {
    const line = new Uint8Array(20 * 1024 * 1024).fill(0x61);
    for (let i = 9; i < line.length; i += 10) line[i] = 0x2c;
    const book = await readSpreadsheet(line, "one line.csv");
    expect(book.sheets[0]!.cells).toHaveLength(1);
    expect(book.sheets[0]!.cells[0]).toHaveLength(256);
    expect(book.issues).toEqual([{ code: "sheet-truncated", sheet: "one line", rows: 50_000, cut: ["cols"] }]);
  });

  it("a one-line CSV of one 20 MB field is refused, naming the cell", async () => {
    const error = await refusal(new Uint8Array(20 * 1024 * 1024).fill(0x61), "one field.csv");
    expect(error.refusal).toEqual({ kind: "cell", sheet: "one field", cell: "A1", limit: 32_767 });
  });
});

describe("files past what a batch reads of a file", () => {
  it("a text of 129 MiB is refused unread, saying its size", async () => {
    const error = await refusal(new Uint8Array(129 * 1024 * 1024).fill(0x61), "huge.csv");
    expect(error.refusal).toEqual({ kind: "file", size: 129 * 1024 * 1024, limit: 128 * 1024 * 1024 });
    expect(readFailureTextKeys(error)).toMatchObject({ body: "source.readFailed.tooLarge.file", values: { size: "\u2068129\u00a0MB\u2069", limit: "\u2068128\u00a0MB\u2069" } });
  });
});
