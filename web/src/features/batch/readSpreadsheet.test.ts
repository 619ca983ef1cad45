import { describe, expect, it } from "vitest";
import { readSpreadsheet, readFailureTextKeys, workbookKind, WorkbookReadError } from "./readSpreadsheet";
import i18next from "i18next";
import { i18nResources } from "@/app/i18n/resources";
import { cellText, EMPTY_CELL, type ImportedWorkbook, type SheetCell } from "./sheet";
import * as files from "./testdata/spreadsheetFiles";
import { sharedStringWorkbook, whitespaceWorkbook, writeZip } from "./testdata/zipFiles";
import { sheetFromWorkbook } from "./workbookCells";
import { CellBudget, PART_LIMIT_BYTES, TOTAL_LIMIT_BYTES } from "./workbookLimits";

async function read(file: files.SpreadsheetFile): Promise<ImportedWorkbook> {
  return readSpreadsheet(file.bytes, file.name);
}

function texts(cells: SheetCell[][]): string[][] {
  return cells.map((row) => row.map(cellText));
}

async function readFailure(file: files.SpreadsheetFile): Promise<WorkbookReadError> {
  const error: unknown = await read(file).then(
    () => null,
    (thrown: unknown) => thrown,
  );
  expect(error).toBeInstanceOf(WorkbookReadError);
  return error as WorkbookReadError;
}

describe("workbooks", () => {
  it.each(["xlsx", "xls", "ods"] as const)("reads the same table from %s", async (format) => {
    const book = await read(files.tableWorkbook(format));
    expect(book.issues).toEqual([]);
    expect(book.sheets.map((sheet) => sheet.name)).toEqual(["Cheques"]);
    const [header, first, second, third] = book.sheets[0]!.cells;
    expect(header).toEqual([
      { kind: "text", text: "Payee" },
      { kind: "text", text: "Amount" },
      { kind: "text", text: "Due date" },
    ]);
    expect(first).toEqual([{ kind: "text", text: "أحمد علي" }, { kind: "number", value: 1500, isDate: false }, { kind: "number", value: 45658, isDate: true }]);
    expect(second![1]).toEqual({ kind: "number", value: 1234.5, isDate: false, display: "1,234.50" });
    expect(second![2]).toMatchObject({ value: 45689, isDate: true });
    expect(third).toEqual([{ kind: "text", text: "شركة النيل" }, { kind: "text", text: "2,000" }, { kind: "text", text: "13/02/2025" }]);
    expect(texts(book.sheets[0]!.cells)[1]).toEqual(["أحمد علي", "1500", "2025-01-01"]);
  });

  it("adds 1462 days to the dates of a 1904-system workbook", async () => {
    const [sheet] = (await read(files.date1904Workbook())).sheets;
    expect(sheet!.cells[1]).toEqual([{ kind: "number", value: 1462, isDate: true }]);
    expect(cellText(sheet!.cells[1]![0])).toBe("1904-01-01");
  });

  it("turns a formula without a saved result into an error cell and names it", async () => {
    const book = await read(files.formulaWithoutValueWorkbook());
    expect(book.sheets[0]!.cells[2]![2]).toEqual({
      kind: "error",
      code: "formula-no-cache",
      message: "formula without cached value — open and save the file in Excel",
    });
    expect(book.issues).toEqual([{ code: "formula-no-cache", sheet: "Cheques", cells: ["C3"] }]);
  });

  it("keeps the first 50,000 rows of a taller sheet and says it was cut", async () => {
    const book = await read(files.tallWorkbook());
    const cells = book.sheets[0]!.cells;
    expect(cells).toHaveLength(50_000);
    expect(cells[0]).toEqual([{ kind: "text", text: "Amount" }]);
    expect(cells[1]).toEqual([EMPTY_CELL]);
    expect(cells.at(-1)).toEqual([{ kind: "number", value: 50_000, isDate: false }]);
    expect(book.issues).toEqual([{ code: "sheet-truncated", sheet: "Cheques", rows: 50_000, cols: 256 }]);
  });

  it("keeps column IV, drops column IW with a truncation issue, and pads rows with the one empty cell", async () => {
    const kept = await read(files.wideWorkbook(255));
    expect(kept.issues).toEqual([]);
    const cells = kept.sheets[0]!.cells;
    expect(cells.map((row) => row.length)).toEqual([256, 256]);
    expect(cells[1]![255]).toEqual({ kind: "text", text: "stray" });
    expect(cells[0]![200]).toBe(EMPTY_CELL);
    expect(cells[1]![0]).toBe(EMPTY_CELL);

    const cut = await read(files.wideWorkbook(256));
    expect(cut.sheets[0]!.cells).toEqual([[{ kind: "text", text: "Payee" }]]);
    expect(cut.issues).toEqual([{ code: "sheet-truncated", sheet: "Wide", rows: 50_000, cols: 256 }]);
  });

  it("keeps the text a formatted number shows", async () => {
    const [sheet] = (await read(files.formattedNumberWorkbook())).sheets;
    expect(sheet!.cells).toEqual([[{ kind: "number", value: 1500, isDate: false, display: "1,500.00" }]]);
  });

  it.each([
    ["a cut XLSX", files.cutWorkbook(), "unreadable"],
    ["noise behind a zip header", files.noiseBehindZipHeader(), "unreadable"],
    ["a password-protected workbook", files.passwordProtectedWorkbook(), "encrypted"],
    ["markup the library finds no sheet in", { name: "note.html", bytes: new TextEncoder().encode("<!-- nothing -->") }, "unreadable"],
    ["HTML without a table", { name: "page.html", bytes: new TextEncoder().encode("<html><body>hi</body></html>") }, "unreadable"],
  ] as const)("refuses %s as %s", async (_, file, code) => {
    const error = await readFailure(file);
    expect(error.code).toBe(code);
    expect(error.name).toBe("WorkbookReadError");
    expect(error.message).toBe(`workbook read failed: ${code}`);
    expect(error.cause).toBeDefined();
    expect(readFailureTextKeys(error)).toEqual({ title: `source.readFailed.${code}.title`, body: `source.readFailed.${code}.body` });
  });
});

describe("workbooks too large to open", () => {
  const MIB = 1024 * 1024;
  const xlsx = (bytes: Uint8Array) => ({ name: "bomb.xlsx", bytes });

  it("reads a workbook written piece by piece, one shared string and all", async () => {
    const book = await read(xlsx(await sharedStringWorkbook(40)));
    expect(texts(book.sheets[0]!.cells)).toEqual([["A".repeat(40), "Amount"]]);
  });

  it.each([
    ["one shared string past the part limit", () => sharedStringWorkbook(PART_LIMIT_BYTES + 1), { kind: "part", part: "xl/sharedStrings.xml" }],
    ["a sheet of whitespace past the part limit", () => whitespaceWorkbook(PART_LIMIT_BYTES + 1), { kind: "part", part: "xl/worksheets/sheet1.xml" }],
    [
      "parts together past the total",
      () =>
        writeZip(
          ["a", "b"].map((name) => ({ name: `xl/${name}.xml`, pieces: () => [" ".repeat(TOTAL_LIMIT_BYTES / 2 + 1)] })),
        ),
      { kind: "total", limit: TOTAL_LIMIT_BYTES },
    ],
    // Headers that lie: a small size declared where a stream follows that inflates past the limit.
    [
      "a streamed part whose headers bound nothing",
      () => writeZip([{ name: "xl/worksheets/sheet1.xml", descriptor: true, declared: { central: 1000 }, pieces: () => [" ".repeat(PART_LIMIT_BYTES + MIB)] }]),
      { kind: "part", part: "xl/worksheets/sheet1.xml" },
    ],
    [
      "an OpenDocument sheet of a kilobyte whose repeats ask for a billion cells",
      () =>
        writeZip([
          { name: "mimetype", pieces: () => ["application/vnd.oasis.opendocument.spreadsheet"] },
          {
            name: "content.xml",
            pieces: () => [
              '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">',
              '<office:body><office:spreadsheet><table:table table:name="S"><table:table-row table:number-rows-repeated="1000000">',
              '<table:table-cell table:number-columns-repeated="1000" office:value-type="string"><text:p>x</text:p></table:table-cell>',
              "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>",
            ],
          },
        ]),
      { kind: "cells", limit: 2_000_000 },
    ],
    ["a part declaring 400 MB over a few bytes", () => writeZip([{ name: "xl/sharedStrings.xml", declared: { central: 400 * MIB }, pieces: () => ["x"] }]), { kind: "part", bytes: 400 * MIB }],
  ])("refuses %s before expanding it, and says why", async (_, make, tooLarge) => {
    const error = await readFailure(xlsx(await make()));
    expect(error.code).toBe("too-large");
    expect(error.tooLarge).toMatchObject(tooLarge);
    expect(readFailureTextKeys(error).title).toBe("source.readFailed.tooLarge.title");
  });

  it("refuses a zip whose directory cannot be walked rather than trust what a looser reader finds", async () => {
    const bytes = await sharedStringWorkbook(10);
    const cut = bytes.slice(0, bytes.length - 10);
    expect((await readFailure(xlsx(cut))).code).toBe("unreadable");
  });

  it("stops converting once the workbook's cells pass the budget", () => {
    const row = [{ t: "n", v: 1 }, { t: "s", v: "x" }, null] as const;
    const budget = new CellBudget(5);
    expect(sheetFromWorkbook("a", [row, row], false, { is_date: () => false, format: () => "" }, { budget }).overBudget).toBeUndefined();
    expect(sheetFromWorkbook("b", [row, row], false, { is_date: () => false, format: () => "" }, { budget }).overBudget).toBe(true);
  });

  it.each([
    ["en", { kind: "part", part: "xl/sharedStrings.xml", bytes: 400 * MIB, limit: PART_LIMIT_BYTES }, ["400\u00a0MB", "10\u00a0MB"]],
    ["ar", { kind: "part", part: "xl/sharedStrings.xml", bytes: 400 * MIB, limit: PART_LIMIT_BYTES }, ["\u2068400\u00a0MB\u2069", "\u206810\u00a0MB\u2069"]],
    ["en", { kind: "cells", cells: 2_000_001, limit: 2_000_000 }, ["2,000,000"]],
  ] as const)("words the reason in %s: %j", async (lng, tooLarge, shown) => {
    const t = i18next.createInstance();
    await t.init({ resources: i18nResources, lng, ns: ["batch"], defaultNS: "batch", interpolation: { escapeValue: false }, showSupportNotice: false });
    const text = readFailureTextKeys(new WorkbookReadError("too-large", undefined, tooLarge));
    const body = t.t(text.body, text.values);
    for (const part of shown) expect(body).toContain(part);
    expect(body).not.toMatch(/{{|}}/);
    expect(t.t(text.title)).toBe(lng === "ar" ? "تعذّرت قراءة الملف" : "The file could not be read");
  });
});

describe("text files", () => {
  const arabicTable = [
    ["الاسم", "المبلغ", "التاريخ"],
    ["أحمد علي", "1,500", "13/02/2025"],
    ["محمود حسن", "250", "14/02/2025"],
  ];

  it.each([
    ["windows-1256", files.windows1256Csv(), "payees-1256"],
    ["UTF-8", files.utf8Csv(), "payees-utf8"],
  ])("reads an Arabic CSV in %s as text cells", async (_, file, name) => {
    const book = await read(file);
    expect(book.issues).toEqual([]);
    expect(book.sheets).toHaveLength(1);
    expect(book.sheets[0]!.name).toBe(name);
    expect(texts(book.sheets[0]!.cells)).toEqual(arabicTable);
    expect(book.sheets[0]!.cells.flat().every((cell) => cell.kind === "text")).toBe(true);
  });

  it("reads UTF-16 tab-separated text, commas inside its cells", async () => {
    const book = await read(files.utf16TabText());
    expect(book.sheets[0]!.name).toBe("payees");
    expect(texts(book.sheets[0]!.cells)).toEqual([
      ["Payee", "Amount"],
      ["أحمد علي", "1,500.00"],
      ["Acme, Trading", "250"],
    ]);
  });

  it("reads a semicolon CSV with a byte-order mark without the mark in its first header", async () => {
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode("Payee;Amount\nAli;1.500,25\n")]);
    const book = await readSpreadsheet(bytes, "C:\\Users\\me\\export.final.csv");
    expect(book.sheets[0]!.name).toBe("export.final");
    expect(texts(book.sheets[0]!.cells)).toEqual([
      ["Payee", "Amount"],
      ["Ali", "1.500,25"],
    ]);
  });
});

describe("workbookKind", () => {
  const text = (value: string) => new TextEncoder().encode(value);
  it.each([
    ["zip", new Uint8Array([80, 75, 3, 4, 0]), "workbook"],
    ["empty zip", new Uint8Array([80, 75, 5, 6, 0]), "workbook"],
    ["compound document", new Uint8Array([208, 207, 17, 224, 161, 177, 26, 225]), "workbook"],
    ["BIFF4", new Uint8Array([9, 4, 6, 0]), "workbook"],
    ["BIFF with another version byte", new Uint8Array([9, 8, 65, 66]), "text"],
    ["spreadsheet XML", text('  <?xml version="1.0"?><Workbook/>'), "workbook"],
    ["HTML table", text("\n<TABLE><tr><td>1</td></tr></TABLE>"), "workbook"],
    ["HTML document", text("<!DOCTYPE html><html></html>"), "workbook"],
    ["a comment", text("<!-- x -->"), "workbook"],
    ["a CSV starting with <", text("<b>,x\n"), "text"],
    ["a zero byte", new Uint8Array([65, 0, 66]), "workbook"],
    ["UTF-16 text", new Uint8Array([255, 254, 65, 0]), "text"],
    ["a CSV", text("a,b\n1,2\n"), "text"],
  ] as const)("%s is %s", (_, bytes, kind) => {
    expect(workbookKind(bytes)).toBe(kind);
  });
});
