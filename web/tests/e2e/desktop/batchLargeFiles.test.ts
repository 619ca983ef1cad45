// Spreadsheets picked on the batch screen of the real program under a memory limit the test sets,
// one after another in one page. Files of a few hundred kilobytes that would take gigabytes once
// opened (one shared text of 400 MB, or of 9 MiB named by 50,000 cells, a gigabyte of whitespace,
// two million rows, OpenDocument and HTML tables whose repeats and spans ask for billions of
// cells), text files of a million rows, of payees of 9 MiB, of one line of 100 or 500 MB, of 100 or
// 300 MB of UTF-16 or of 2.16 million cells, and damaged zips are each settled: refused with the
// cell that is too long, the part that is damaged or the file's size (past 128 MiB, before its
// bytes cross from the host), cut with the sheet's notice, or read for what they keep.
// Then the largest workbooks a batch reads (50,000 rows of 8 columns as Excel and as LibreOffice
// save them; three sheets of 20,000 rows, the third one chosen) reach the review.
// The page's web process stays under 1 GB throughout. How long each took is written out.
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import {
  excelStyleWorkbook,
  libreOfficeStyleOds,
  sharedStringWorkbook,
  sharedTextNamedByManyWorkbook,
  tallRowsWorkbook,
  whitespaceWorkbook,
} from "@/features/batch/sheets/testdata/zipFiles";
import { memoryLimit, residentBytes, watchMemory, webProcess, type MemoryLimit } from "./support/memoryLimit";
import { pressButton } from "./support/pageButtons";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const TEMPLATE_ID = "tq-e2e-large-files";
const MIB = 1024 * 1024;
const GIB = 1024 * MIB;
/** What the program as a whole may take: a web process that grows past it is ended. */
const PROGRAM_LIMIT = 2 * GIB;
/** What the web process must stay under: 1 GB. */
const WEB_PROCESS_LIMIT = 1_000_000_000;
/** A start on a machine busy with other work may be slow; the memory limit plays no part in it. */
const START_MS = 60_000;
/** How long the test waits for an outcome: the times themselves are written out, not asserted. */
const OUTCOME_MS = 120_000;
/** A restart, the workbook read with its first sheet, its third sheet read, and the review. */
const THREE_SHEETS_MS = START_MS + 3 * OUTCOME_MS;

let work = "";
let openAnswer = "";
let limit: MemoryLimit | null = null;
let session: DesktopSession | null = null;
let stopWatching: (() => boolean) | null = null;
const files: Record<string, string> = {};
const app = () => session as DesktopSession;

async function press(label: string): Promise<void> {
  await pressButton(app(), label, { prefix: true, limitMs: OUTCOME_MS });
}

/** The web process's peak so far, in bytes. */
function webPeak(): number {
  const web = webProcess(app().pid());
  expect(web, "the web process").not.toBeNull();
  return residentBytes(web!).peak;
}

/** `bytes` bytes of `pattern` over and over, made in the test's memory at the speed of a copy. */
const repeatedBytes = (pattern: string | Buffer, bytes: number, head = Buffer.alloc(0)) => Buffer.concat([head, Buffer.alloc(bytes).fill(pattern)]);

/** The workbook with `change` made to the headers of its sheet's entry. */
async function damaged(change: (bytes: Buffer, central: number, local: number) => void): Promise<Buffer> {
  const bytes = Buffer.from(await excelStyleWorkbook([{ name: "Cheques", rows: 2_000 }]));
  const name = "xl/worksheets/sheet1.xml";
  for (let at = bytes.length - 46; at >= 0; at--) {
    if (bytes.readUInt32LE(at) === 0x02014b50 && bytes.toString("utf8", at + 46, at + 46 + name.length) === name) {
      change(bytes, at, bytes.readUInt32LE(at + 42));
      return bytes;
    }
  }
  throw new Error("no sheet entry");
}

const ODS_TABLE_NS =
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"';

const CSV_ROW = (i: number) => `Payee ${i % 997},${(i % 5000) + 1}.50,${String((i % 28) + 1).padStart(2, "0")}/05/2099\n`;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-large-"));
  openAnswer = join(work, "open-answer.txt");
  writeFileSync(openAnswer, "");
  const payee = "N".repeat(9 * MIB);
  const made: Array<[string, () => Promise<Uint8Array> | Uint8Array | string]> = [
    ["cheques 50000.xlsx", () => excelStyleWorkbook([{ name: "Cheques", rows: 50_000 }])],
    ["three months.xlsx", () => excelStyleWorkbook(["May", "June", "July"].map((name) => ({ name, rows: 20_000 })))],
    ["shared text named 50000 times.xlsx", () => sharedTextNamedByManyWorkbook(9 * MIB, 50_000)],
    ["shared string.xlsx", () => sharedStringWorkbook(400 * MIB)],
    ["whitespace.xlsx", () => whitespaceWorkbook(GIB)],
    ["two million rows.xlsx", () => tallRowsWorkbook(2_000_000)],
    ["long payees.csv", () => `Payee,Amount,Date\n${payee},100,05/05/2099\n${payee},200,06/05/2099\n${payee},300,07/05/2099\n`],
    ["one million rows.csv", () => `Payee,Amount,Date\n${Array.from({ length: 1_000_000 }, (_, i) => CSV_ROW(i)).join("")}`],
    ["cheques 50000.ods", () => libreOfficeStyleOds(50_000)],
    ["one line of 500 MB.csv", () => repeatedBytes("Payee 123,", 500 * MIB, Buffer.from("Payee,Amount,"))],
    ["300 MB of UTF-16.txt", () => repeatedBytes(Buffer.from("Payee 12\t100.50\r\n", "utf16le"), 300 * MIB, Buffer.from([0xff, 0xfe]))],
    ["one line of 100 MB.csv", () => repeatedBytes("Payee 123,", 100 * MIB, Buffer.from("Payee,Amount,"))],
    ["100 MB of UTF-16.txt", () => repeatedBytes(Buffer.from("Payee 12\t100.50\r\n", "utf16le"), 100 * MIB, Buffer.from([0xff, 0xfe]))],
    [
      "2.16 million cells.csv",
      () => `${Array.from({ length: 36 }, (_, c) => `Column ${c}`).join(",")}\n${Array.from({ length: 60_000 }, (_, r) => Array.from({ length: 36 }, (_, c) => `${r}.${c}`).join(",")).join("\n")}\n`,
    ],
    [
      "repeats of two billion.fods",
      () =>
        `<?xml version="1.0" encoding="UTF-8"?><office:document ${ODS_TABLE_NS} office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>` +
        '<table:table table:name="Bomb"><table:table-row table:number-rows-repeated="2147483647"><table:table-cell table:number-columns-repeated="2147483647" office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell></table:table-row></table:table>' +
        "</office:spreadsheet></office:body></office:document>",
    ],
    ["spans of two billion.xls", () => '<table><tr><td colspan="2147483647" rowspan="2147483647">Payee</td><td>Amount</td></tr><tr><td>Nile</td><td>100</td></tr></table>'],
    [
      "flipped bytes.xlsx",
      () =>
        damaged((bytes, central) => {
          const local = bytes.readUInt32LE(central + 42);
          const data = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
          const size = bytes.readUInt32LE(central + 20);
          for (let i = 0; i < 64; i++) bytes[data + Math.floor((size * (i + 1)) / 66)]! ^= 0x5a;
        }),
    ],
    [
      "unknown method.xlsx",
      () =>
        damaged((bytes, central, local) => {
          bytes.writeUInt16LE(99, central + 10);
          bytes.writeUInt16LE(99, local + 8);
        }),
    ],
  ];
  for (const [name, make] of made) {
    files[name] = join(work, name);
    writeFileSync(files[name], await make());
  }
  limit = memoryLimit(work, process.env.TALLYQUILL_BIN ?? "", PROGRAM_LIMIT);
  const env = { TALLYQUILL_BIN: limit.bin, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer };

  session = await launchDesktop({ env });
  await session.waitForStderr(READY, START_MS);
  // The template goes in through the page's own test seam: one program start, not two.
  await session.waitFor("return typeof window.__TALLYQUILL_TRANSFER_TEST__ === 'object' || null");
  const stored = await session.executeAsync<true | string>(
    `const [template, done] = arguments; window.__TALLYQUILL_TRANSFER_TEST__.saveTemplate(template).then(() => done(true), (e) => done(String(e)));`,
    sampleTemplate({ id: TEMPLATE_ID, name: "TQ large files e2e" }),
  );
  expect(stored).toBe(true);
  stopWatching = watchMemory(session.pid(), PROGRAM_LIMIT);
}, 420_000);

afterAll(async () => {
  try {
    stopWatching?.();
    await session?.dispose();
  } finally {
    await limit?.dispose();
    if (work) rmSync(work, { recursive: true, force: true });
  }
});

/** The batch screen's source step, whatever step the batch was left on. */
async function toSourceStep(): Promise<void> {
  await app().execute(`location.hash = "#/batch?template=${TEMPLATE_ID}"`);
  await app().waitFor(`return document.querySelector("[data-testid=batch-screen]")`, OUTCOME_MS);
  await app().execute(`document.querySelector('li[data-step="source"] button')?.click()`);
  await press(batchEn.source.file.title);
}

/** Picks `name` through the open dialog's seam; answers the toasts shown before it. */
async function pick(name: string): Promise<string[]> {
  await toSourceStep();
  // Earlier files' toasts stay to the page's own code (removing its nodes would break it): only a new one counts.
  const earlier = await app().execute<string[]>(`return [...document.querySelectorAll("[data-toast]")].map((toast) => toast.dataset.toast)`);
  writeFileSync(openAnswer, files[name] + "\n");
  await press(batchEn.source.drop.browse);
  return earlier;
}

/** The text of the first toast the file raised. */
function newToast(earlier: string[]): Promise<string> {
  return app().waitFor<string>(
    `const earlier = ${JSON.stringify(earlier)};
     const toast = [...document.querySelectorAll("[data-toast]")].find((t) => !earlier.includes(t.dataset.toast));
     return toast ? toast.textContent : null;`,
    OUTCOME_MS,
  );
}

/** The mapping step's text once it shows. */
function mappingStep(): Promise<string> {
  return app().waitFor<string>(`return document.querySelector("[data-testid=batch-mapping]")?.innerText || null`, OUTCOME_MS);
}

/**
 * Waits until the mapping step shows sheet `name` of `file` read: chosen in the sheet select, which
 * no read holds disabled any more, and its table found at `range`. Answers the select's sheets.
 */
function sheetShown(file: string, name: string, range: string): Promise<string[]> {
  return app().waitFor<string[]>(
    `const step = document.querySelector("[data-testid=batch-mapping]");
     const select = document.querySelector("#batch-sheet");
     const found = document.querySelector("[data-testid=batch-table-found]");
     if (!step || !select || select.disabled || !found || !step.innerText.includes(${JSON.stringify(file)})) return null;
     if (select.selectedOptions[0]?.textContent !== ${JSON.stringify(name)} || !found.textContent.includes(${JSON.stringify(range)})) return null;
     return [...select.options].map((option) => option.textContent);`,
    OUTCOME_MS,
  );
}

/** Goes on from the mapping step, once its columns are filled in for `rows` rows, to the review and waits for `rows` rows there. */
async function review(rows: number): Promise<void> {
  const [before, after] = batchEn.mapping.review_other.split("{{count}}") as [string, string];
  // The mapping is filled (guessed, or what was remembered) once the button offers the sheet's rows.
  await app().waitFor(
    `return [...document.querySelectorAll("[data-testid=batch-mapping] button")].some((b) => !b.disabled && b.textContent.replace(/[,٬]/g, "") === ${JSON.stringify(before + rows + after)}) || null`,
    OUTCOME_MS,
  );
  await press(before);
  await app().waitFor(
    `const review = document.querySelector("[data-testid=batch-review]");
     return review && review.querySelector("tbody tr") && review.innerText.replace(/[,٬]/g, "").includes(${JSON.stringify(String(rows))}) ? true : null;`,
    OUTCOME_MS,
  );
}

/**
 * A restart on the same data, for a figure of its own: the rows last reviewed are the review's to
 * hold (some 200 MB) until new rows replace them, and the web process's peak is a high-water mark.
 * A reload would share the web process with the old page, whose memory goes back to the system
 * seconds later or, now and then, not for a minute. The page before never died and came back, and
 * never needed the watchdog.
 */
async function restart(): Promise<void> {
  expect(app().stderr().match(new RegExp(READY.source, "g"))).toHaveLength(1);
  expect(stopWatching?.()).toBe(false);
  const folder = app().folder;
  await session!.dispose({ keepFolder: true });
  session = await launchDesktop({ env: { TALLYQUILL_BIN: limit!.bin, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer }, folder });
  await session.waitForStderr(READY, START_MS);
  stopWatching = watchMemory(session.pid(), PROGRAM_LIMIT);
}

function report(name: string, started: number, outcome: string): void {
  const peak = webPeak();
  console.info(`${name}: ${outcome} after ${Date.now() - started} ms, web process peak ${Math.round(peak / MIB)} MiB, limit enforced by ${limit!.enforcedBy}`);
  expect(peak, `web process peak ${Math.round(peak / MIB)} MiB after ${name}`).toBeLessThan(WEB_PROCESS_LIMIT);
}

describe("the largest spreadsheets a batch reads, and files that would take gigabytes", () => {
  it("files that would take gigabytes are small on disk", () => {
    for (const name of ["shared text named 50000 times.xlsx", "shared string.xlsx", "whitespace.xlsx", "two million rows.xlsx"]) {
      expect(statSync(files[name]!).size, name).toBeLessThan(8 * MIB);
    }
  });

  it.each([
    ["shared text named 50000 times.xlsx", "A2"],
    ["shared string.xlsx", "A1"],
    ["long payees.csv", "A2"],
  ])("%s gets “could not be read” naming cell %s", async (name, cell) => {
    const earlier = await pick(name);
    const started = Date.now();
    const shown = await newToast(earlier);
    expect(shown).toContain(batchEn.source.readFailed.tooLarge.title);
    expect(shown).toContain(`Cell \u2068${cell}\u2069`);
    report(name, started, "refused");
  });

  it.each([
    ["two million rows.xlsx", "A1:B50000"],
    ["one million rows.csv", "A1:C50000"],
  ])("%s is cut to 50,000 rows with the sheet's notice", async (name, range) => {
    await pick(name);
    const started = Date.now();
    const shown = await mappingStep();
    expect(shown).toContain(range);
    expect(shown).toContain(batchEn.mapping.truncated.advice);
    report(name, started, "cut with the notice");
  });

  it.each(["one line of 500 MB.csv", "300 MB of UTF-16.txt"])("%s gets “could not be read” before its bytes reach the page", async (name) => {
    const earlier = await pick(name);
    const started = Date.now();
    const shown = await newToast(earlier);
    expect(shown).toContain(batchEn.source.readFailed.tooLarge.title);
    expect(shown).toContain(batchEn.source.readFailed.tooLarge.file.split("{{limit}}")[1]!);
    report(name, started, "refused unread");
  });

  it.each([
    ["repeats of two billion.fods", batchEn.mapping.truncated.cells.split("{{rows}}")[1]!.split("{{limit}}")[0]!],
    ["spans of two billion.xls", batchEn.mapping.truncated.cols.split("{{cols}}")[1]!],
  ])("%s is cut with the notice of what was cut", async (name, notice) => {
    await pick(name);
    const started = Date.now();
    const shown = await mappingStep();
    expect(shown).toContain(notice);
    expect(shown).toContain(batchEn.mapping.truncated.advice);
    report(name, started, "cut with the notice");
  });

  it.each([
    ["flipped bytes.xlsx", ["crc", "inflate", "xml", "size"]],
    ["unknown method.xlsx", ["method"]],
  ] as const)("%s gets “could not be read” saying the part is damaged", async (name, reasons) => {
    const earlier = await pick(name);
    const started = Date.now();
    const shown = await newToast(earlier);
    expect(shown).toContain(batchEn.source.readFailed.unreadable.title);
    const bodies = reasons.map((reason) => batchEn.source.readFailed.damaged[reason].split("{{part}}")[1]!);
    expect(bodies.some((body) => shown.includes(body)), shown).toBe(true);
    report(name, started, "refused as damaged");
  });

  it("a gigabyte of whitespace is read for the header row before it, and cut with the notice", async () => {
    await pick("whitespace.xlsx");
    const started = Date.now();
    const shown = await mappingStep();
    expect(shown).toContain(batchEn.mapping.noTable);
    expect(shown).toContain(batchEn.mapping.truncated.advice);
    report("whitespace.xlsx", started, "header read, cut with the notice");
  });

  it("a workbook of 50,000 rows × 8 columns reaches the review", async () => {
    await pick("cheques 50000.xlsx");
    const started = Date.now();
    expect(await mappingStep()).toContain("A1:H50000");
    await review(49_999);
    report("cheques 50000.xlsx", started, "49,999 rows in the review");
  });

  it("an ODS of 50,000 rows × 8 columns as LibreOffice saves it reaches the review", async () => {
    await restart();
    await pick("cheques 50000.ods");
    const started = Date.now();
    expect(await mappingStep()).toContain("A1:H50000");
    await review(49_999);
    report("cheques 50000.ods", started, "49,999 rows in the review");
  });

  it.each([
    ["one line of 100 MB.csv", batchEn.mapping.truncated.cols.split("{{cols}}")[1]!],
    ["100 MB of UTF-16.txt", batchEn.mapping.truncated.rows.split("{{rows}}")[1]!],
    ["2.16 million cells.csv", batchEn.mapping.truncated.rows.split("{{rows}}")[1]!],
  ])("%s is read as a stream and cut with the notice of what was cut", async (name, notice) => {
    // The 2.16 million cells' figure from a page of its own: after the two 100 MB texts, the page's
    // high-water mark already stood within a few per cent of the limit.
    if (name.startsWith("one line") || name.startsWith("2.16")) await restart();
    await pick(name);
    const started = Date.now();
    const shown = await mappingStep();
    expect(shown).toContain(notice);
    expect(shown).toContain(batchEn.mapping.truncated.advice);
    report(name, started, "cut with the notice");
  });

  // A start, then two sheets read and a review: each wait has a limit of its own, and the test's
  // must hold them all on a busy two-core machine.
  it("the third sheet of a workbook of three sheets × 20,000 rows reaches the review", { timeout: THREE_SHEETS_MS }, async () => {
    await restart();
    await pick("three months.xlsx");
    const started = Date.now();
    // Only the first sheet is read with the file; the select offers the others.
    expect(await sheetShown("three months.xlsx", "May", "A1:H20000")).toEqual(["May", "June", "July"]);
    await app().execute(
      `const select = document.querySelector("#batch-sheet");
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "2");
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
    );
    await sheetShown("three months.xlsx", "July", "A1:H20000");
    await review(19_999);
    report("three months.xlsx, sheet July", started, "19,999 rows in the review");
  });

  it("the page never died and came back, and never needed the watchdog", () => {
    // One start since the restart above.
    expect(app().stderr().match(new RegExp(READY.source, "g"))).toHaveLength(1);
    expect(stopWatching?.()).toBe(false);
    stopWatching = null;
  });
});
