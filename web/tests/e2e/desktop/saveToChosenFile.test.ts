// Saving a file that is not a PDF in the real program under Xvfb: the save dialog (answered through
// its test seam), then the file plugin writes where the user chose.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

interface Outcome {
  outcome: "done" | "failed" | "thrown";
  message?: string;
  path?: string | null;
}

const SAVE_FILE = `
  const [bytes, name, filters, done] = arguments;
  window.__TALLYQUILL_PRINT_TEST__.saveFile(bytes, name, filters).then(done, (e) => done({ outcome: "thrown", message: String(e) }));
`;

let work = "";
let dialogAnswer = "";
let session: DesktopSession | null = null;

// Every byte value, so nothing on the way may treat the file as text.
const bytes = Buffer.from(Array.from({ length: 512 }, (_, i) => (i * 37) % 256));
const excel = [{ name: "Excel workbook", extensions: ["xlsx"] }];

function saveFile(name: string, filters: unknown = excel): Promise<Outcome> {
  return session!.executeAsync<Outcome>(SAVE_FILE, bytes.toString("base64"), name, filters);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tq-e2e-save-file-"));
  dialogAnswer = join(work, "save-answer.txt");
  writeFileSync(dialogAnswer, "");
  session = await launchDesktop({ env: { TALLYQUILL_TEST_SAVE_DIALOG: dialogAnswer } });
  await session.waitForStderr(READY);
  await session.waitFor("return typeof window.__TALLYQUILL_PRINT_TEST__ === 'object'");
}, 60_000);

afterAll(async () => {
  try {
    await session?.dispose();
  } finally {
    if (work) rmSync(work, { recursive: true, force: true });
  }
});

describe("saving a chosen file", () => {
  it("writes exactly the bytes given where the dialog answered, and answers that path", async () => {
    const target = join(work, "TQ E2E history March.xlsx");
    writeFileSync(dialogAnswer, `${target}\n`);
    expect(await saveFile("TQ E2E history March.xlsx")).toEqual({ outcome: "done", path: target });
    expect(readFileSync(target).equals(bytes)).toBe(true);
  });

  it("answers null and writes nothing when the dialog is closed", async () => {
    writeFileSync(dialogAnswer, "");
    expect(await saveFile("TQ E2E closed.xlsx")).toEqual({ outcome: "done", path: null });
    expect(existsSync(join(work, "TQ E2E closed.xlsx"))).toBe(false);
  });

  it("refuses a PDF: the dialog would have answered a path, and nothing is written there", async () => {
    const target = join(work, "TQ E2E.pdf");
    writeFileSync(dialogAnswer, `${target}\n`);
    expect((await saveFile("TQ E2E report.PDF ")).outcome).toBe("failed");
    expect((await saveFile("TQ E2E report.xlsx", [{ name: "PDF", extensions: [".pdf"] }])).outcome).toBe("failed");
    expect(existsSync(target)).toBe(false);
  });
});
