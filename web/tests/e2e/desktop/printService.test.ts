// Cheques printed and saved as a PDF through the page's print service in the real program under
// Xvfb: printing goes to a private CUPS server (scripts/test-cups, queue "Q", the default), saving
// through the save-dialog test seam.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { emptyChequeValues, type ChequeJob, type ChequeSnapshot } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import { defaultPrinterProfile } from "@/app/print/profiles";
import { privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

interface Outcome {
  outcome: "done" | "failed";
  name?: string;
  code?: string;
  message?: string;
  path?: string | null;
  bytes?: string;
}

const CALL_HANDLE = `
  const [method, args, done] = arguments;
  window.__TALLYQUILL_PRINT_TEST__[method](...args).then(done, (e) => done({ outcome: "thrown", message: String(e) }));
`;
const PRINT_ROOT_CHILDREN = `return document.getElementById("tallyquill-print-root")?.childElementCount ?? 0;`;

const work = privateCupsForFile("tallyquill-print-service-", () => session);
let dialogAnswer = "";
let session: DesktopSession | null = null;

function snapshot(widthMm: number, heightMm: number): ChequeSnapshot {
  const fields = [
    newField("payee", { id: "payee_e2e", zones: [{ x: 20, y: 20, w: 110, h: 8 }] }),
    newField("text", { id: "memo_e2e", lang: "ar", zones: [{ x: 20, y: 40, w: 110, h: 8 }] }),
  ];
  return { templateId: `tq-e2e-${widthMm}`, name: `TQ E2E book ${widthMm}`, widthMm, heightMm, fields, schemaVersion: 6 };
}

function job(widthMm = 175, heightMm = 80, payee = "TQ E2E Ada Lovelace"): ChequeJob {
  return {
    snapshot: snapshot(widthMm, heightMm),
    values: { ...emptyChequeValues(), payee, fields: { memo_e2e: "دفعة أكتوبر (الأولى)" } },
  };
}

const profile = defaultPrinterProfile();

async function call(method: string, ...args: unknown[]): Promise<Outcome> {
  return session!.executeAsync<Outcome>(CALL_HANDLE, method, args);
}

/** Each page's size in millimetres, read by pdfinfo. */
function pageSizes(pdf: string): { widthMm: number; heightMm: number }[] {
  const info = execFileSync("pdfinfo", ["-f", "1", "-l", "1000", pdf], { encoding: "utf8" });
  return [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => ({
    widthMm: (Number(m[1]) / 72) * 25.4,
    heightMm: (Number(m[2]) / 72) * 25.4,
  }));
}

beforeAll(async () => {
  dialogAnswer = work.emptyFile("save-answer.txt");
  session = await launchDesktop({
    env: { ...work.cups.env, TALLYQUILL_TEST_SAVE_DIALOG: dialogAnswer },
  });
  await session.waitForStderr(READY);
  await session.waitFor("return typeof window.__TALLYQUILL_PRINT_TEST__ === 'object'");
}, 60_000);

describe("printing through the print service", () => {
  it("sends three cheques as one job of three A4 pages, to the chosen queue and to the default one", async () => {
    const three = [job(), job(), job()];
    expect(await call("printJobs", three, profile, { printer: "Q" })).toEqual({ outcome: "done" });
    const [first] = await work.cups.waitForJobs(1);
    const sizes = pageSizes(join(work.cups.jobs, first!));
    expect(sizes).toHaveLength(3);
    for (const size of sizes) {
      expect(size.widthMm).toBeCloseTo(210, 0);
      expect(size.heightMm).toBeCloseTo(297, 0);
    }
    // The cheques themselves reached the paper, one per page.
    const printedText = execFileSync("pdftotext", [join(work.cups.jobs, first!), "-"], { encoding: "utf8" });
    expect(printedText.match(/TQ E2E Ada Lovelace/g)).toHaveLength(3);
    expect(await session!.execute(PRINT_ROOT_CHILDREN)).toBe(0);

    expect(await call("printJobs", three, profile)).toEqual({ outcome: "done" });
    const both = await work.cups.waitForJobs(2);
    expect(pageSizes(join(work.cups.jobs, both[1]!))).toHaveLength(3);
  });

  it("fails with printerUnavailable on a refusing queue and leaves the print container empty", async () => {
    work.cups.run("cupsreject", "Q");
    try {
      const failed = await call("printJobs", [job()], profile, { printer: "Q" });
      expect(failed).toMatchObject({ outcome: "failed", name: "NativePrintError", code: "printerUnavailable" });
      expect(await session!.execute(PRINT_ROOT_CHILDREN)).toBe(0);
    } finally {
      work.cups.run("cupsaccept", "Q");
    }
  });
});

describe("saving as a PDF through the export", () => {
  it("writes exactly the bytes made, one page per cheque at each cheque's size", async () => {
    const target = join(work.folder, "TQ E2E cheques.pdf");
    writeFileSync(dialogAnswer, target + "\n");
    const saved = await call("exportPdf", [job(175, 80), job(200, 90, "شركة الأمل Acme")], "TQ E2E cheques.pdf");
    expect(saved).toMatchObject({ outcome: "done", path: target });
    expect(readFileSync(target).equals(Buffer.from(saved.bytes ?? "", "base64"))).toBe(true);
    const sizes = pageSizes(target);
    expect(sizes.map((size) => [size.widthMm, size.heightMm])).toEqual([
      [expect.closeTo(175, 2), expect.closeTo(80, 2)],
      [expect.closeTo(200, 2), expect.closeTo(90, 2)],
    ]);
    const title = /^Title:\s+(.*)$/m.exec(execFileSync("pdfinfo", [target], { encoding: "utf8" }))?.[1];
    expect(title).toBe("TQ E2E book 175");
    // The text reads back as typed: Arabic letters with their dots, brackets the right way round.
    const pages = execFileSync("pdftotext", [target, "-"], { encoding: "utf8" }).replace(/[\u202a-\u202e]/g, "").split("\f");
    expect(pages[0]?.split("\n").filter(Boolean)).toEqual(["TQ E2E Ada Lovelace", "دفعة أكتوبر (الأولى)"]);
    expect(pages[1]).toContain("دفعة أكتوبر (الأولى)");
  });

  it("answers null without an error when the save dialog is closed", async () => {
    writeFileSync(dialogAnswer, "");
    const closed = await call("exportPdf", [job()], "TQ E2E closed.pdf");
    expect(closed).toMatchObject({ outcome: "done", path: null });
  });
});
