import { describe, expect, it } from "vitest";
import { decodeSpreadsheetText } from "./decodeText";
import { parseDelimitedText, readPastedText, sheetNameOfFile, sniffDelimiter, textSheet, textWorkbook } from "./delimitedText";
import { ReadRefused } from "./readLimits";
import { cellText, withoutControlCharacters } from "./sheet";

describe("parseDelimitedText", () => {
  it.each([
    ["plain rows", "a,b\r\nc,d\n", [["a", "b"], ["c", "d"]]],
    ["a final row without line break", "a,b\nc,d", [["a", "b"], ["c", "d"]]],
    ["a lone CR ends a row", "a\rb", [["a"], ["b"]]],
    ["empty fields kept", ",a,\n", [["", "a", ""]]],
    ["a blank line is a row of one empty field", "a\n\nb\n", [["a"], [""], ["b"]]],
    ["a quoted line break stays in its field", '"Nile\r\nTrading",5\n', [["Nile\r\nTrading", "5"]]],
    ["a doubled quote inside quotes is one quote", '"He said ""pay""",1', [['He said "pay"', "1"]]],
    ["white space before an opening quote is dropped", ' "a,b" ,c', [["a,b ", "c"]]],
    ["a quote inside a field is text", 'say "hi",x', [['say "hi"', "x"]]],
    ["characters after the closing quote join the field", '"a"b,c', [["ab", "c"]]],
    ["an unclosed quote runs to the end", '"a,b\nc', [["a,b\nc"]]],
    ["an empty quoted last field", 'a,""', [["a", ""]]],
    ["nothing", "", []],
  ])("%s", (_, text, rows) => {
    expect(parseDelimitedText(text, ",")).toEqual(rows);
  });

  it("stops after the row limit", () => {
    expect(parseDelimitedText("a\nb\nc\n", ",", 2)).toEqual([["a"], ["b"]]);
  });

  it.each([
    ["plain rows around a quoted one", 'a,b\n"c\nd",e\r\nf,g\rh\n', [["a", "b"], ["c\nd", "e"], ["f", "g"], ["h"]]],
    ["a quote only in a later row", "a;b\nc;d\ne;\"f\"\n", [["a", "b"], ["c", "d"], ["e", "f"]]],
    ["an empty quoted field before the delimiter", '"",b\nc\n', [["", "b"], ["c"]]],
    ["no delimiter in any row", "a\nb\nc", [["a"], ["b"], ["c"]]],
    ["a blank line between CRLF rows", "a\r\n\r\nb\r\n", [["a"], [""], ["b"]]],
  ])("%s", (_, text, rows) => {
    expect(parseDelimitedText(text, text.includes(";") ? ";" : ",")).toEqual(rows);
  });

  // The rules read one character at a time, as plainly as they are stated above: rows cut out whole
  // must come out the same on any mix of quotes, breaks and delimiters.
  function readByCharacter(text: string, delimiter: string): string[][] {
    const rows: string[][] = [];
    let row: string[] = [];
    let field = "";
    let quoted = false;
    for (let i = 0; i < text.length; i++) {
      const c = text[i]!;
      if (quoted) {
        if (c !== '"') field += c;
        else if (text[i + 1] === '"') (field += '"'), i++;
        else quoted = false;
      } else if (c === '"' && field.trim() === "") (field = ""), (quoted = true);
      else if (c === delimiter) row.push(field), (field = "");
      else if (c === "\r" || c === "\n") {
        row.push(field);
        rows.push(row);
        (row = []), (field = "");
        if (c === "\r" && text[i + 1] === "\n") i++;
      } else field += c;
    }
    if (field !== "" || row.length > 0) rows.push([...row, field]);
    return rows;
  }

  it("reads any text as reading it character by character does", () => {
    const pieces = ["a", "bc", " ", ",", ";", '"', '""', "\r", "\n", "\r\n"];
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31), seed / 2 ** 31);
    for (let round = 0; round < 3000; round++) {
      let text = "";
      const length = Math.floor(random() * 24);
      for (let k = 0; k < length; k++) text += pieces[Math.floor(random() * pieces.length)];
      for (const delimiter of [",", ";"]) expect(parseDelimitedText(text, delimiter), JSON.stringify(text)).toEqual(readByCharacter(text, delimiter));
    }
  });
});

describe("sniffDelimiter", () => {
  it.each([
    ["semicolons", "Payee;Amount\nAli;1.500,25\nOmar;20\n", ";"],
    ["a tab paste whose cells hold commas", "Payee\tAmount\nAcme, Inc.\t1,500\nNile, Co\t2,000\n", "\t"],
    ["commas", "a,b,c\n1,2,3\n", ","],
    ["one field per row", "Ali\nOmar\nSara\n", ","],
    ["nothing", "", ","],
    ["the most consistent wins over the widest", "a;b,c,d\ne;f\ng;h,i\n", ";"],
    ["a tie goes to the earlier candidate", "a;b\tc\nd;e\tf\n", "\t"],
    ["blank rows are not counted", "a;b\n\n\n;\nc;d\n", ";"],
  ])("%s → %j", (_, text, delimiter) => {
    expect(sniffDelimiter(text)).toBe(delimiter);
  });

  it("looks only at the first 65,536 characters", () => {
    const head = "x".repeat(65_536);
    expect(sniffDelimiter(`${head}\na;b\nc;d\n`)).toBe(",");
  });
});

describe("decodeSpreadsheetText", () => {
  const utf8 = (text: string) => new TextEncoder().encode(text);
  it.each([
    ["UTF-8 with its mark", new Uint8Array([0xef, 0xbb, 0xbf, ...utf8("اسم")]), "اسم"],
    ["UTF-8 without a mark", utf8("Ali,اسم"), "Ali,اسم"],
    ["UTF-16LE with its mark", new Uint8Array([0xff, 0xfe, 0x27, 0x06, 0x41, 0x00]), "اA"],
    ["UTF-16BE with its mark", new Uint8Array([0xfe, 0xff, 0x06, 0x27, 0x00, 0x41]), "اA"],
    ["windows-1256", new Uint8Array([0xc7, 0xe1, 0xd3, 0xe3, 0x2c, 0x31]), "السم,1"],
    ["a broken UTF-8 sequence falls back to windows-1256", new Uint8Array([0x41, 0xd8]), "Aط"],
  ])("%s", (_, bytes, text) => {
    expect(decodeSpreadsheetText(bytes)).toBe(text);
  });
});

describe("text sheets", () => {
  it.each([
    ["payees.csv", "payees"],
    ["/home/me/March batch.final.csv", "March batch.final"],
    ["C:\\data\\cheques.txt", "cheques"],
    [".csv", ".csv"],
    ["README", "README"],
  ])("the sheet of %s is named %j", (file, name) => {
    expect(sheetNameOfFile(file)).toBe(name);
  });

  it("reads pasted rows as text cells, trimmed, without trailing blanks", () => {
    const sheet = readPastedText("\uFEFFPayee\tAmount\t\n  Ali \t 1,500 \t\n\t\t\n");
    expect(sheet.name).toBe("Pasted");
    expect(sheet.cells.map((row) => row.map(cellText))).toEqual([
      ["Payee", "Amount"],
      ["Ali", "1,500"],
    ]);
    expect(sheet.cells[1]![1]).toEqual({ kind: "text", text: "1,500" });
  });

  it("drops control characters from the cells, keeping tabs and line breaks inside quotes", () => {
    const csv = 'Payee,Amount\nNile\u0000 Traders\u0007,\u0000100\n"Delta\u000BCo\tLtd\nCairo",\u001B[31m200\u007F\n\u0000\u0001,\u0085\n';
    const sheet = textSheet(csv, "payees");
    expect(sheet.cells.map((row) => row.map(cellText))).toEqual([
      ["Payee", "Amount"],
      ["Nile Traders", "100"],
      ["Delta Co\tLtd\nCairo", "[31m200"],
    ]);
    expect(withoutControlCharacters("\u0000N\u0000i\u0000l\u0000e\u0000")).toBe("Nile");
  });

  it("shares one cell per text of a column", () => {
    const rows = Array.from({ length: 1_000 }, (_, i) => `Invoice ${i},${i % 3 === 0 ? "05/06/2099" : " 05/06/2099 "},05/06/2099`);
    const sheet = textSheet(`Memo,Date,Other\n${rows.join("\n")}\n`, "large");
    const at = (r: number, c: number) => sheet.cells[r]![c]!;
    expect(at(1, 1)).toBe(at(1_000, 1));
    // The same text in another column, or the same cell text from another field, reads the same.
    expect([at(2, 1), at(1, 2)]).toEqual([at(1, 1), at(1, 1)]);
    expect([1, 1_000].map((r) => cellText(at(r, 0)))).toEqual(["Invoice 0", "Invoice 999"]);
  });
});

describe("what a text sheet keeps", () => {
  const MIB = 1024 * 1024;
  const shape = (text: string) => {
    const book = textWorkbook(text, "payees");
    return { rows: book.sheets[0]!.cells.length, cols: book.sheets[0]!.cells[0]?.length ?? 0, issues: book.issues };
  };
  const cut = (rows: number, ...causes: string[]) => [{ code: "sheet-truncated", sheet: "payees", rows, cut: causes }];
  const lines = (count: number, line: (i: number) => string) => Array.from({ length: count }, (_, i) => line(i)).join("\n") + "\n";

  it.each([
    ["1,000,000 rows", lines(1_000_000, (i) => `Payee ${i},${i}.50`), { rows: 50_000, cols: 2, issues: cut(50_000, "rows") }],
    ["50,000 rows and blank lines after them", lines(50_000, (i) => `P${i},1`) + ",\n \n\n", { rows: 50_000, cols: 2, issues: [] }],
    ["a row of 300 fields", `${Array.from({ length: 300 }, (_, i) => `c${i}`).join(",")}\n`, { rows: 1, cols: 256, issues: cut(50_000, "cols") }],
    ["a row of 256 fields and empty ones after them", `${Array.from({ length: 256 }, (_, i) => `c${i}`).join(",")},,, \n`, { rows: 1, cols: 256, issues: [] }],
    // 2,000,000 cells at 256 a row: the row that would pass them is not read.
    ["rows of 256 filled fields", lines(8_000, () => Array.from({ length: 256 }, () => "x").join(",")), { rows: 7_812, cols: 256, issues: cut(7_812, "cells") }],
    ["rows of a megabyte", lines(40, (i) => `${i},${"y".repeat(30_000)},${"z".repeat(30_000)}`), { rows: 40, cols: 3, issues: [] }],
  ])("%s", (_, text, expected) => {
    expect(shape(text)).toEqual(expected);
  });

  it("cuts between rows once the characters kept pass 32 Mi", () => {
    const row = `${"a".repeat(32_000)},${"b".repeat(32_000)}`;
    const book = textWorkbook(lines(600, () => row), "payees");
    // 32 Mi characters hold 524 rows of 64,000.
    expect(book.sheets[0]!.cells).toHaveLength(524);
    expect(book.issues).toEqual(cut(524, "chars"));
  });

  it.each([
    ["a CSV of three 9 MiB payees", `Payee,Amount\n${"N".repeat(9 * MIB)},1\n${"N".repeat(9 * MIB)},2\n`, "A2"],
    ["pasted rows with one cell of 32,768 characters", `Payee\tAmount\nAli\t1\nOmar\t${"9".repeat(32_768)}\n`, "B3"],
  ])("refuses %s, naming the cell", (_, text, cell) => {
    let refused: unknown = null;
    try {
      textWorkbook(text, "payees");
    } catch (error) {
      refused = error;
    }
    expect(refused).toBeInstanceOf(ReadRefused);
    expect((refused as ReadRefused).refusal).toEqual({ kind: "cell", sheet: "payees", cell, limit: 32_767 });
  });

  it("keeps a cell of 32,767 characters", () => {
    expect(textSheet(`Payee\n${"x".repeat(32_767)}\n`, "payees").cells[1]![0]).toEqual({ kind: "text", text: "x".repeat(32_767) });
  });
});
