// Spreadsheet files read inside the real program's page: WebKit's decoders (strict UTF-8, then
// windows-1256; UTF-16 by its byte-order mark) and the library as the page would load it give the
// same workbook as the reader gives under Node.
import { afterAll, beforeAll, expect, it } from "vitest";
import { readSpreadsheet } from "@/features/batch/sheets/readSpreadsheet";
import type { ImportedWorkbook } from "@/features/batch/sheets/sheet";
import * as files from "@/features/batch/sheets/testdata/spreadsheetFiles";
import { bundleForPage } from "./support/pageBundle";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const PROBE = "__tqSpreadsheetProbe";

let session: DesktopSession;
beforeAll(async () => {
  const [script, started] = await Promise.all([bundleForPage("src/features/batch/sheets/readSpreadsheet.ts", PROBE), launchDesktop()]);
  session = started;
  await session.waitForStderr(READY);
  await session.execute(script);
});
afterAll(async () => {
  await session?.dispose();
});

it("reads windows-1256, UTF-16 and UTF-8 text files, and a workbook, as the reader does under Node", async () => {
  const samples = [files.windows1256Csv(), files.utf16TabText(), files.utf8Csv(), files.tableWorkbook("xlsx")];
  const read = await session.executeAsync<ImportedWorkbook[] | { error: string }>(
    `const [probe, samples, done] = arguments;
     Promise.all(samples.map(([bytes, name]) => window[probe].readSpreadsheet(Uint8Array.from(bytes), name)))
       .then(done, (e) => done({ error: String(e) }));`,
    PROBE,
    samples.map((file) => [Array.from(file.bytes), file.name]),
  );
  const expected = await Promise.all(samples.map((file) => readSpreadsheet(file.bytes, file.name)));
  expect(read).toEqual(expected);
  // And they are the texts the files were made from, Arabic letters included.
  expect((read as ImportedWorkbook[])[0]!.sheets[0]!.cells[1]![0]).toEqual({ kind: "text", text: "أحمد علي" });
  expect((read as ImportedWorkbook[])[1]!.sheets[0]!.cells[1]![0]).toEqual({ kind: "text", text: "أحمد علي" });
});
