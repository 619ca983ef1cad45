/**
 * Spreadsheet files made at test time, by SheetJS itself where it writes the format, so every
 * reader test works on real bytes: the same table as XLSX, XLS and ODS, the odd workbooks, text
 * files in three encodings, damaged files and a password-protected container.
 */
import * as XLSX from "@e965/xlsx";
import * as cpexcel from "@e965/xlsx/dist/cpexcel.full.mjs";
import type { CP$Utils } from "@e965/xlsx/dist/cpexcel.full.mjs";

// The module's own typings declare only a default export; at run time it exports `utils` by name.
const codepages = (cpexcel as unknown as { utils: CP$Utils }).utils;

export interface SpreadsheetFile {
  name: string;
  bytes: Uint8Array;
}

type Row = (XLSX.CellObject | string | number | null)[];

function workbookBytes(rows: Row[], bookType: XLSX.BookType, options: { date1904?: boolean; sheetName?: string } = {}): Uint8Array {
  const sheet = XLSX.utils.aoa_to_sheet(rows);
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, options.sheetName ?? "Cheques");
  if (options.date1904) book.Workbook = { WBProps: { date1904: true } };
  return new Uint8Array(XLSX.write(book, { type: "array", bookType, compression: true }) as ArrayBuffer);
}

/** The table every workbook format carries: Arabic and English payees, numbers, dates, texts. */
export const TABLE_ROWS: Row[] = [
  ["Payee", "Amount", "Due date"],
  ["أحمد علي", 1500, { t: "n", v: 45658, z: "dd/mm/yyyy" }],
  ["Acme Trading", { t: "n", v: 1234.5, z: "#,##0.00" }, { t: "n", v: 45689, z: "dd/mm/yyyy" }],
  ["شركة النيل", "2,000", "13/02/2025"],
];

export function tableWorkbook(bookType: "xlsx" | "xls" | "ods"): SpreadsheetFile {
  return { name: `cheques.${bookType}`, bytes: workbookBytes(TABLE_ROWS, bookType === "xls" ? "biff8" : bookType) };
}

/** A 1904-system workbook whose only date is day 0. */
export function date1904Workbook(): SpreadsheetFile {
  return { name: "mac.xlsx", bytes: workbookBytes([["Date"], [{ t: "n", v: 0, z: "yyyy-mm-dd" }]], "xlsx", { date1904: true }) };
}

/** A formula whose result the writer never computed (no cached value in the file), in C3. */
export function formulaWithoutValueWorkbook(): SpreadsheetFile {
  const rows: Row[] = [
    ["Payee", "Amount", "Total"],
    ["Ali", 100, 100],
    ["Omar", 200, { t: "n", f: "SUM(B2:B3)" }],
  ];
  return { name: "formula.xlsx", bytes: workbookBytes(rows, "xlsx") };
}

/** A header in A1 and one number in each of rows 50,000 and 60,000 (the row's own number). */
export function tallWorkbook(): SpreadsheetFile {
  const sheet = XLSX.utils.aoa_to_sheet([["Amount"]]);
  XLSX.utils.sheet_add_aoa(sheet, [[50_000]], { origin: { r: 49_999, c: 0 } });
  XLSX.utils.sheet_add_aoa(sheet, [[60_000]], { origin: { r: 59_999, c: 0 } });
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, "Cheques");
  return { name: "tall.xlsx", bytes: new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer) };
}

/** One cell in A1 and one in the given zero-based column of row 2. */
export function wideWorkbook(column: number): SpreadsheetFile {
  const sheet = XLSX.utils.aoa_to_sheet([["Payee"]]);
  XLSX.utils.sheet_add_aoa(sheet, [["stray"]], { origin: { r: 1, c: column } });
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, "Wide");
  return { name: "wide.xlsx", bytes: new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer) };
}

/** A lone number formatted to show "1,500.00". */
export function formattedNumberWorkbook(): SpreadsheetFile {
  return { name: "formatted.xlsx", bytes: workbookBytes([[{ t: "n", v: 1500, z: "#,##0.00" }]], "xlsx") };
}

export const ARABIC_CSV = "الاسم,المبلغ,التاريخ\r\nأحمد علي,\"1,500\",13/02/2025\r\nمحمود حسن,250,14/02/2025\r\n";

/** The Arabic CSV as Excel saves it on Arabic Windows (code page 1256, by the library's own tables). */
export function windows1256Csv(): SpreadsheetFile {
  const bytes = codepages.encode(1256, ARABIC_CSV) as Uint8Array | number[];
  return { name: "payees-1256.csv", bytes: Uint8Array.from(bytes) };
}

export function utf8Csv(): SpreadsheetFile {
  return { name: "payees-utf8.csv", bytes: new TextEncoder().encode(ARABIC_CSV) };
}

export const TAB_TEXT = "Payee\tAmount\r\nأحمد علي\t1,500.00\r\nAcme, Trading\t250\r\n";

/** Tab-separated text in UTF-16 little-endian with its byte-order mark, as Excel's "Unicode Text". */
export function utf16TabText(): SpreadsheetFile {
  const bytes = new Uint8Array(2 + TAB_TEXT.length * 2);
  bytes.set([0xff, 0xfe]);
  for (let i = 0; i < TAB_TEXT.length; i++) {
    const code = TAB_TEXT.charCodeAt(i);
    bytes[2 + i * 2] = code & 0xff;
    bytes[3 + i * 2] = code >> 8;
  }
  return { name: "payees.txt", bytes };
}

/** The first half of a real XLSX. */
export function cutWorkbook(): SpreadsheetFile {
  const whole = tableWorkbook("xlsx").bytes;
  return { name: "cut.xlsx", bytes: whole.slice(0, Math.floor(whole.length / 2)) };
}

/** A zip header followed by noise (a fixed seed, so every run reads the same bytes). */
export function noiseBehindZipHeader(): SpreadsheetFile {
  const bytes = new Uint8Array(4096);
  let state = 0x2f6b_a1c3;
  for (let i = 0; i < bytes.length; i++) {
    state = (Math.imul(state, 1_103_515_245) + 12_345) >>> 0;
    bytes[i] = state >>> 24;
  }
  bytes.set([80, 75, 3, 4]);
  return { name: "noise.xlsx", bytes };
}

const AGILE_ENCRYPTION_XML =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n' +
  '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">' +
  '<keyData saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue="AAAAAAAAAAAAAAAAAAAAAA=="/>' +
  '<dataIntegrity encryptedHmacKey="AAAAAAAAAAAAAAAAAAAAAA==" encryptedHmacValue="AAAAAAAAAAAAAAAAAAAAAA=="/>' +
  '<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">' +
  '<p:encryptedKey spinCount="100000" saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue="AAAAAAAAAAAAAAAAAAAAAA==" encryptedVerifierHashInput="AAAAAAAAAAAAAAAAAAAAAA==" encryptedVerifierHashValue="AAAAAAAAAAAAAAAAAAAAAA==" encryptedKeyValue="AAAAAAAAAAAAAAAAAAAAAA=="/>' +
  "</keyEncryptor></keyEncryptors></encryption>";

/**
 * What Excel writes for a workbook with an opening password: an OLE container holding an agile
 * EncryptionInfo stream (version 4.4, flags 0x40, the XML) and the EncryptedPackage.
 */
export function passwordProtectedWorkbook(): SpreadsheetFile {
  const container = XLSX.CFB.utils.cfb_new();
  const xml = new TextEncoder().encode(AGILE_ENCRYPTION_XML);
  const info = new Uint8Array(8 + xml.length);
  info.set([4, 0, 4, 0, 0x40, 0, 0, 0]);
  info.set(xml, 8);
  XLSX.CFB.utils.cfb_add(container, "/EncryptionInfo", info);
  const packageBytes = new Uint8Array(4104);
  packageBytes.set([0, 16]); // the stream's own size field: 4096 bytes follow
  XLSX.CFB.utils.cfb_add(container, "/EncryptedPackage", packageBytes);
  const written = XLSX.CFB.write(container, { type: "array" }) as ArrayLike<number>;
  return { name: "locked.xlsx", bytes: Uint8Array.from(written) };
}

/** A payee holding a NUL and a bell, as a file saved in another encoding leaves them. */
export function controlCharactersWorkbook(bookType: "xlsx" | "xls" | "ods"): SpreadsheetFile {
  const rows: Row[] = [
    ["Payee", "Amount"],
    ["Nile\u0000 Traders\u0007", 100],
  ];
  return { name: `payees.${bookType}`, bytes: workbookBytes(rows, bookType === "xls" ? "biff8" : bookType) };
}
