import { beforeAll, describe, expect, it } from "vitest";
import { readSpreadsheet, readFailureTextKeys, workbookKind, WorkbookReadError, WORKBOOK_READ_OPTIONS } from "./readSpreadsheet";
import i18next from "i18next";
import { i18nResources } from "@/app/i18n/resources";
import { cellText, EMPTY_CELL, type ImportedWorkbook, type SheetCell } from "./sheet";
import * as files from "./testdata/spreadsheetFiles";
import {
  excelParts,
  excelStyleWorkbook,
  oddCellsWorkbook,
  SHEET_START,
  sharedStringWorkbook,
  sharedTextNamedByManyWorkbook,
  tallRowsWorkbook,
  whitespaceWorkbook,
  writeZip,
} from "./testdata/zipFiles";
import { MAX_STREAMED_BYTES } from "./readLimits";
import { sheetFromWorkbook } from "./workbookCells";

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
  it.each(["xlsx", "xls"] as const)("reads the same table from %s", async (format) => {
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
    expect(book.issues).toEqual([{ code: "sheet-truncated", sheet: "Cheques", rows: 50_000, cut: ["rows"] }]);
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
    expect(cut.issues).toEqual([{ code: "sheet-truncated", sheet: "Wide", rows: 50_000, cut: ["cols"] }]);
  });

  it("keeps the text a formatted number shows", async () => {
    const [sheet] = (await read(files.formattedNumberWorkbook())).sheets;
    expect(sheet!.cells).toEqual([[{ kind: "number", value: 1500, isDate: false, display: "1,500.00" }]]);
  });

  it.each([
    ["a password-protected workbook", files.passwordProtectedWorkbook(), "encrypted"],
    ["markup the library finds no sheet in", { name: "note.html", bytes: new TextEncoder().encode("<!-- nothing -->") }, "unreadable"],
    ["HTML without a table", { name: "page.html", bytes: new TextEncoder().encode("<html><body>hi</body></html>") }, "unreadable"],
  ] as const)("refuses %s", async (_, file, code) => {
    const error = await readFailure(file);
    expect(error.code).toBe(code);
    expect(error.name).toBe("WorkbookReadError");
    expect(error.message).toBe(`workbook read failed: ${code}`);
    expect(error.cause).toBeDefined();
    expect(readFailureTextKeys(error)).toEqual({ title: `source.readFailed.${code}.title`, body: `source.readFailed.${code}.body` });
  });
});

describe("what a workbook keeps", () => {
  const MIB = 1024 * 1024;
  const PAYEES = ["أحمد علي حسن", "شركة النيل للتجارة", "Acme Trading LLC", "محمود عبد الرحمن", "Cairo Build Co.", "منى إبراهيم", "Delta Supplies", "يوسف خالد"];
  const PROJECTS = ["النخيل", "Palm Hills", "المروج", "Green Valley", "الياسمين"];
  /** The cells `excelStyleWorkbook` writes in data row `i` (0 under the header). */
  const expectedRow = (i: number): SheetCell[] => {
    const amount = ((i * 7919) % 250_000) + 100 + (i % 4) * 0.25;
    return [
      { kind: "text", text: `${PAYEES[i % 8]} ${Math.floor(i / 8) % 997}` },
      { kind: "number", value: amount, isDate: false, display: amount.toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 }) },
      { kind: "number", value: 45_658 + (i % 730), isDate: true },
      { kind: "text", text: `Rent for unit ${i + 1} — قسط ${(i % 12) + 1}` },
      { kind: "number", value: 100_000 + i, isDate: false },
      { kind: "text", text: `INV-${String(i + 1).padStart(6, "0")}` },
      { kind: "text", text: PROJECTS[i % 5]! },
      { kind: "text", text: `C-2025-${String(i + 1).padStart(6, "0")}` },
    ];
  };
  const HEADER = ["Payee", "Amount", "Due date", "Memo", "Cheque no", "Invoice", "Project", "Contract"];
  // Reading 50,000 rows takes seconds alone and several times that beside the other suites.
  const LARGE_READ_MS = 120_000;
  let fiftyThousand: Uint8Array;
  let threeSheets: Uint8Array;
  beforeAll(async () => {
    [fiftyThousand, threeSheets] = await Promise.all([
      excelStyleWorkbook([{ name: "Cheques", rows: 50_000 }]),
      excelStyleWorkbook(["May", "June", "July"].map((name) => ({ name, rows: 20_000 }))),
    ]);
  }, 120_000);

  it("reads an Excel-style workbook of 50,000 rows × 8 columns in full", async () => {
    expect(fiftyThousand.length).toBeLessThan(3 * MIB);
    const book = await readSpreadsheet(fiftyThousand, "cheques.xlsx");
    expect(book.issues).toEqual([]);
    const cells = book.sheets[0]!.cells;
    expect(cells).toHaveLength(50_000);
    expect(texts([cells[0]!])).toEqual([HEADER]);
    for (const i of [0, 1, 2, 3, 24_999, 49_998]) expect(cells[i + 1], `row ${i + 2}`).toEqual(expectedRow(i));
  }, LARGE_READ_MS);

  it("reads only the chosen sheet of a workbook of three sheets × 20,000 rows, each in full", async () => {
    const shape = (book: ImportedWorkbook) => book.sheets.map((sheet) => [sheet.name, sheet.cells.length, sheet.unread ?? false]);
    const first = await readSpreadsheet(threeSheets, "months.xlsx");
    expect(shape(first)).toEqual([
      ["May", 20_000, false],
      ["June", 0, true],
      ["July", 0, true],
    ]);
    const third = await readSpreadsheet(threeSheets, "months.xlsx", 2);
    expect(shape(third)).toEqual([
      ["May", 0, true],
      ["June", 0, true],
      ["July", 20_000, false],
    ]);
    expect(third.issues).toEqual([]);
    expect(third.sheets[2]!.cells.at(-1)).toEqual(expectedRow(19_998));
  }, LARGE_READ_MS);

  it("makes the cells the library makes of the same sheet", async () => {
    const XLSX = await import("@e965/xlsx");
    const bare = (bytes: Uint8Array) => {
      const book = XLSX.read(bytes, { ...WORKBOOK_READ_OPTIONS });
      const name = book.SheetNames[0]!;
      return sheetFromWorkbook(name, book.Sheets[name]!["!data"] as never, false, XLSX.SSF as never).sheet.cells;
    };
    const small = await excelStyleWorkbook([{ name: "Cheques", rows: 2_000 }]);
    const odd = await Promise.all([oddCellsWorkbook(), oddCellsWorkbook("x")]);
    for (const file of [small, files.tableWorkbook("xlsx").bytes, files.formattedNumberWorkbook().bytes, ...odd]) {
      expect((await readSpreadsheet(file, "same.xlsx")).sheets[0]!.cells).toEqual(bare(file));
    }
  });

  it.each([
    ["50,000 cells naming one shared text of 9 MiB", () => sharedTextNamedByManyWorkbook(9 * MIB, 50_000), "A2"],
    ["a header naming one shared text of 40 MiB", () => sharedStringWorkbook(40 * MIB), "A1"],
  ])("refuses %s before expanding it, naming the cell", async (_, make, cell) => {
    const bytes = await make();
    expect(bytes.length).toBeLessThan(200 * 1024);
    const error = await readFailure({ name: "bomb.xlsx", bytes });
    expect(error.code).toBe("too-large");
    expect(error.refusal).toEqual({ kind: "cell", sheet: "Cheques", cell, limit: 32_767 });
  });

  it("keeps the first 50,000 rows of a longer sheet and says it was cut", async () => {
    const book = await read({ name: "tall.xlsx", bytes: await tallRowsWorkbook(60_000) });
    expect(book.sheets[0]!.cells).toHaveLength(50_000);
    expect(texts([book.sheets[0]!.cells.at(-1)!])).toEqual([["100", ""]]);
    expect(book.issues).toEqual([{ code: "sheet-truncated", sheet: "Cheques", rows: 50_000, cut: ["rows"] }]);
  });

  it.each([
    ["40 MiB", 40 * MIB, []],
    // Past what a sheet is read for, what was read is the sheet, cut there.
    ["past 128 MiB", MAX_STREAMED_BYTES + MIB, [{ code: "sheet-truncated", sheet: "Cheques", rows: 1, cut: ["rows"] }]],
  ])("passes over %s of whitespace between the rows", async (_, bytes, issues) => {
    const book = await read({ name: "padded.xlsx", bytes: await whitespaceWorkbook(bytes) });
    expect(texts(book.sheets[0]!.cells)).toEqual([["Payee", "Amount"]]);
    expect(book.issues).toEqual(issues);
  });

  it("reads a row padded with 33 MiB of whitespace for its cells, never holding the row", async () => {
    const bytes = await writeZip([
      ...excelParts("Cheques"),
      { name: "xl/worksheets/sheet1.xml", pieces: () => [SHEET_START, '<row r="1"><c r="A1"><v>1</v></c>', " ".repeat(33 * MIB), "</row></sheetData></worksheet>"] },
    ]);
    expect((await read({ name: "row.xlsx", bytes })).sheets[0]!.cells).toEqual([[{ kind: "number", value: 1, isDate: false }]]);
  });

  it("cuts an OpenDocument sheet of a kilobyte whose repeats ask for a billion cells to the cells a sheet keeps", async () => {
    const bytes = await writeZip([
      { name: "mimetype", pieces: () => ["application/vnd.oasis.opendocument.spreadsheet"] },
      { name: "META-INF/manifest.xml", pieces: () => ['<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>'] },
      { name: "styles.xml", pieces: () => ['<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"/>'] },
      {
        name: "content.xml",
        pieces: () => [
          '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">',
          '<office:body><office:spreadsheet><table:table table:name="S"><table:table-row table:number-rows-repeated="1000000">',
          '<table:table-cell table:number-columns-repeated="1000" office:value-type="string"><text:p>x</text:p></table:table-cell>',
          '</table:table-row></table:table><table:table table:name="T"><table:table-row><table:table-cell office:value-type="string"><text:p>y</text:p></table:table-cell></table:table-row></table:table>',
          "</office:spreadsheet></office:body></office:document-content>",
        ],
      },
    ]);
    expect(bytes.length).toBeLessThan(4096);
    const book = await read({ name: "repeats.ods", bytes });
    // 2,000,000 cells at 256 a row: 7,812 whole rows.
    expect(book.sheets.map((sheet) => [sheet.name, sheet.cells.length, sheet.cells[0]?.length ?? 0])).toEqual([
      ["S", 7_812, 256],
      ["T", 0, 0],
    ]);
    expect(book.issues).toEqual([{ code: "sheet-truncated", sheet: "S", rows: 7_812, cut: ["cols", "cells"] }]);
    expect(texts((await readSpreadsheet(bytes, "repeats.ods", 1)).sheets[1]!.cells)).toEqual([["y"]]);
  });

  it("refuses a zip whose directory cannot be walked rather than trust what a looser reader finds", async () => {
    const bytes = await sharedStringWorkbook(10);
    const cut = bytes.slice(0, bytes.length - 10);
    expect((await readFailure({ name: "cut.xlsx", bytes: cut })).code).toBe("unreadable");
  });

  it.each([
    ["en", { kind: "cell", sheet: "Cheques", cell: "A2", limit: 32_767 }, ["Cell \u2068A2\u2069 of the sheet “\u2068Cheques\u2069”", "\u206832,767\u2069"]],
    ["ar", { kind: "cell", sheet: "الشيكات", cell: "A2", limit: 32_767 }, ["\u2068A2\u2069", "«\u2068الشيكات\u2069»", "\u206832,767\u2069"]],
    ["en", { kind: "spans", limit: 256 }, ["more than \u2068256\u2069 cells"]],
    ["ar", { kind: "spans", limit: 256 }, ["\u2068256\u2069"]],
    ["ar", { kind: "part", part: "xl/styles.xml", limit: 64 * MIB }, ["\u206864\u00a0MB\u2069"]],
  ] as const)("words the reason in %s: %j", async (lng, refusal, shown) => {
    const t = i18next.createInstance();
    await t.init({ resources: i18nResources, lng, ns: ["batch"], defaultNS: "batch", interpolation: { escapeValue: false }, showSupportNotice: false });
    const text = readFailureTextKeys(new WorkbookReadError("too-large", undefined, refusal));
    const body = t.t(text.body, text.values);
    for (const part of shown) expect(body).toContain(part);
    expect(body).not.toMatch(/{{|}}/);
    expect(t.t(text.title)).toBe(lng === "ar" ? "تعذّرت قراءة الملف" : "The file could not be read");
  });
});

describe("control characters", () => {
  it.each([
    ["xlsx", files.controlCharactersWorkbook("xlsx")],
    ["xls", files.controlCharactersWorkbook("xls")],
    // A zero byte in the first kilobyte sends a text file to the library.
    ["a CSV holding a NUL", { name: "payees.csv", bytes: new TextEncoder().encode("Payee,Amount\r\nNile\u0000 Traders\u0007,100\r\n") }],
  ])("are dropped from the cells of %s", async (_, file) => {
    expect(texts((await read(file)).sheets[0]!.cells)).toEqual([
      ["Payee", "Amount"],
      ["Nile Traders", "100"],
    ]);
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
