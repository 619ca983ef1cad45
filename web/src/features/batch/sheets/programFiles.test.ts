// The same small table saved by the programs users keep their cheques in (LibreOffice Calc as
// XLSX, ODS and flat ODS; gnumeric; openpyxl with and without ISO dates; xlsxwriter; pandas), each
// read by the program and compared cell by cell with an independent reading of the same file
// (openpyxl, odfpy, the flat document's own values), recorded in testdata/programs/expected.json
// by make.py there. Then hand-written variants of the XML every one of those parts may legally be
// written as: spaces and line breaks around "=", attributes over several lines, single quotes,
// prefixes, UTF-16 parts, escaped sheet names.
import { readFileSync } from "node:fs";
import { zipSync, strToU8 } from "fflate";
import { describe, expect, it } from "vitest";
import { excelSerialToIso } from "./excelValues";
import { readSpreadsheet } from "./readSpreadsheet";
import type { SheetCell } from "./sheet";
import expected from "./testdata/programs/expected.json";

type Expected = ["text", string] | ["number", number] | ["date", string] | ["bool", boolean] | null;

/** A cell as the independent readings record it. */
function asRecorded(cell: SheetCell | undefined): Expected {
  switch (cell?.kind) {
    case "text":
      return ["text", cell.text];
    case "number":
      return cell.isDate ? ["date", excelSerialToIso(cell.value) ?? "?"] : ["number", cell.value];
    case "bool":
      return ["bool", cell.value];
    case "error":
      return ["text", cell.message];
    default:
      return null;
  }
}

const programFile = (name: string) => new Uint8Array(readFileSync(new URL(`./testdata/programs/${name}`, import.meta.url)));

describe("files saved by spreadsheet programs", () => {
  it.each(Object.entries(expected as Record<string, { madeBy: string; sheets: string[]; cells: Expected[][] }>))(
    "%s reads as its independent reading does",
    async (name, recorded) => {
      const book = await readSpreadsheet(programFile(name), name);
      expect(book.issues).toEqual([]);
      expect(book.sheets.map((sheet) => sheet.name)).toEqual(recorded.sheets);
      expect(book.sheets[0]!.cells.map((row) => row.map(asRecorded))).toEqual(recorded.cells);
    },
  );

  it("reads a flat ODS renamed .xls as the flat ODS it is", async () => {
    const book = await readSpreadsheet(programFile("libreoffice.fods"), "cheques.xls");
    expect(book.sheets[0]!.cells.map((row) => row.map(asRecorded))).toEqual(expected["libreoffice.fods"].cells);
  });
});

const utf16 = (text: string, order: "le" | "be"): Uint8Array => {
  const out = new Uint8Array(2 + text.length * 2);
  out.set(order === "le" ? [0xff, 0xfe] : [0xfe, 0xff]);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    out[2 + i * 2] = order === "le" ? code & 0xff : code >> 8;
    out[3 + i * 2] = order === "le" ? code >> 8 : code & 0xff;
  }
  return out;
};

const MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/** An XLSX of one sheet, its parts given as written. */
function xlsx(parts: { workbook: string; sheet: string | Uint8Array; shared: string | Uint8Array; styles?: string }): Uint8Array {
  const bytes = (part: string | Uint8Array) => (typeof part === "string" ? strToU8(part) : part);
  return zipSync({
    "[Content_Types].xml": strToU8(
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>',
    ),
    "_rels/.rels": strToU8(`<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r1" Type="${REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>`),
    "xl/workbook.xml": strToU8(parts.workbook),
    "xl/_rels/workbook.xml.rels": strToU8(
      `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${REL}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="${REL}/sharedStrings" Target="/xl/sharedStrings.xml"/><Relationship Id="rId3" Type="${REL}/styles" Target="styles.xml"/></Relationships>`,
    ),
    "xl/styles.xml": strToU8(
      parts.styles ??
        `<styleSheet xmlns="${MAIN}"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>`,
    ),
    "xl/worksheets/sheet1.xml": bytes(parts.sheet),
    "xl/sharedStrings.xml": bytes(parts.shared),
  });
}

const WORKBOOK = `<workbook xmlns="${MAIN}" xmlns:r="${REL}"><sheets><sheet name="Cheques &amp; more" sheetId="1" r:id="rId1"/></sheets></workbook>`;
const SHARED = `<sst xmlns="${MAIN}"><si><t>Payee</t></si><si><t>1,500.00</t></si><si><r><t>Acme </t></r><r><t>&amp; Sons</t></r><rPh><t>フリガナ</t></rPh></si></sst>`;
/** What each variant holds: the shared "1,500.00" as text (never as its index), 1500, a date, a run text. */
const EXPECTED_ROWS: Expected[][] = [
  [["text", "Payee"], null, null, null],
  [["text", "1,500.00"], ["number", 1500], ["date", "2025-03-16"], ["text", "Acme & Sons"]],
];

describe("XML written every legal way", () => {
  it.each([
    [
      "spaces and line breaks around “=”, attributes over several lines, tabs",
      `<worksheet xmlns="${MAIN}"><sheetData>\n<row r = "1"><c r="A1" t = "s"><v>0</v></c></row>\n<row\n r="2"\n><c\n\tr="A2"\n\tt\n=\n"s"\n><v>1</v></c><c r="B2"\ts="0"><v>1500</v></c><c r="C2" t\t=\t"d"><v>2025-03-16T12:00:00</v></c><c\r\n r="D2" t="s"><v>2</v></c></row></sheetData></worksheet>`,
    ],
    [
      "single quotes and a prefix on every element",
      `<x:worksheet xmlns:x='${MAIN}'><x:sheetData><x:row r='1'><x:c r='A1' t='s'><x:v>0</x:v></x:c></x:row><x:row r='2'><x:c r='A2' t='s'><x:v>1</x:v></x:c><x:c r='B2'><x:v>1500</x:v></x:c><x:c r='C2' s='1'><x:v>45732.75</x:v></x:c><x:c r='D2' t='s'><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>`,
    ],
    [
      "cells without references, an inline text and a CDATA section",
      `<worksheet xmlns="${MAIN}"><sheetData><row><c t="s"><v>0</v></c></row><row><c t="inlineStr"><is><t><![CDATA[1,500.00]]></t></is></c><c><v>1.5E3</v></c><c t="d"><v>2025-03-16</v></c><c t="s"><v> 2 </v></c></row></sheetData></worksheet>`,
    ],
  ])("%s", async (_, sheet) => {
    const book = await readSpreadsheet(xlsx({ workbook: WORKBOOK, sheet, shared: SHARED }), "variant.xlsx");
    expect(book.sheets[0]!.name).toBe("Cheques & more");
    expect(book.sheets[0]!.cells.map((row) => row.map(asRecorded))).toEqual(EXPECTED_ROWS);
  });

  it("reads parts written in UTF-16, either byte order", async () => {
    const sheet = `<?xml version="1.0" encoding="UTF-16"?><worksheet xmlns="${MAIN}"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>1500</v></c><c r="C2" s="1"><v>45732</v></c><c r="D2" t="s"><v>2</v></c></row></sheetData></worksheet>`;
    const shared = `<?xml version="1.0" encoding="UTF-16"?>${SHARED}`;
    const book = await readSpreadsheet(xlsx({ workbook: WORKBOOK, sheet: utf16(sheet, "le"), shared: utf16(shared, "be") }), "utf16.xlsx");
    expect(book.sheets[0]!.cells.map((row) => row.map(asRecorded))).toEqual(EXPECTED_ROWS);
  });

  it("reads an OpenDocument table's escaped name, attributes over lines, spaces written as counts", async () => {
    const content =
      '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0">' +
      '<office:body><office:spreadsheet><table:table table:name="كشف &apos;أ&apos; &amp; R"><table:table-row><table:table-cell office:value-type="string"><text:p>Payee</text:p></table:table-cell></table:table-row>' +
      '<table:table-row><table:table-cell\n office:value-type = "string"\n><text:p>1,500.00</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1500"><text:p>1,500.00</text:p></table:table-cell>' +
      "<table:table-cell office:value-type='date' office:date-value='2025-03-16T18:30:00'><text:p>16/03/25</text:p></table:table-cell>" +
      '<table:table-cell office:value-type="string"><text:p>Acme<text:s/>&amp;<text:s text:c="1"/>Sons<office:annotation><text:p>a note</text:p></office:annotation></text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>';
    const bytes = zipSync({
      mimetype: [strToU8("application/vnd.oasis.opendocument.spreadsheet"), { level: 0 }],
      "META-INF/manifest.xml": strToU8('<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>'),
      "content.xml": strToU8(content),
    });
    const book = await readSpreadsheet(bytes, "variant.ods");
    expect(book.sheets[0]!.name).toBe("كشف 'أ' & R");
    expect(book.sheets[0]!.cells.map((row) => row.map(asRecorded))).toEqual([
      [["text", "Payee"], null, null, null],
      [["text", "1,500.00"], ["number", 1500], ["date", "2025-03-16"], ["text", "Acme & Sons"]],
    ]);
  });
});
