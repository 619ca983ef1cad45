// The program's own web view decodes spreadsheet text as the reader expects: the reader's decoding
// function runs inside the page on the bytes of Arabic Windows (code page 1256), UTF-16 and UTF-8
// files, and must give the texts the files were made from.
import { afterAll, beforeAll, expect, it } from "vitest";
import { decodeSpreadsheetText } from "@/features/batch/decodeText";
import * as files from "@/features/batch/testdata/spreadsheetFiles";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop /;

let session: DesktopSession;
beforeAll(async () => {
  session = await launchDesktop();
  await session.waitForStderr(READY);
});
afterAll(async () => {
  await session?.dispose();
});

// The function's own source, not a copy: what runs in the page is what the reader runs.
const DECODE_IN_PAGE = `
  const decode = (${decodeSpreadsheetText.toString()});
  return arguments[0].map((bytes) => decode(Uint8Array.from(bytes)));
`;

it("decodes windows-1256, UTF-16 and UTF-8 bytes in the web view", async () => {
  const cases = [
    [files.windows1256Csv(), files.ARABIC_CSV],
    [files.utf16TabText(), files.TAB_TEXT],
    [files.utf8Csv(), files.ARABIC_CSV],
    [{ name: "be.txt", bytes: new Uint8Array([0xfe, 0xff, 0x06, 0x27, 0x00, 0x2c, 0x00, 0x31]) }, "ا,1"],
  ] as const;
  const decoded = await session.execute<string[]>(DECODE_IN_PAGE, cases.map(([file]) => Array.from(file.bytes)));
  expect(decoded).toEqual(cases.map(([, text]) => text));
  // Strict UTF-8 really refuses the code page's bytes there, instead of decoding them leniently.
  const strict = await session.execute<string>(
    "try { new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(arguments[0])); return 'decoded'; } catch (e) { return e.name; }",
    Array.from(files.windows1256Csv().bytes),
  );
  expect(strict).toBe("TypeError");
});
