// Silent print, the printer list and the PDF save in the real program under Xvfb, against a private
// CUPS server started here (scripts/test-cups): its queue "Q" saves every job as <jobs>/<id>.pdf.

import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";
import { pdfPages, privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

// The page has finished its start-up: what the tests lay out and print is no longer redrawn under them.
const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

interface Answer {
  status: number;
  body: string;
}

// Sends a JSON command as the page's bridge does; `raw` sends the text as it is (a repeated key).
const SEND_JSON = `
  const [cmd, body, done] = arguments;
  fetch("ipc://localhost/" + encodeURIComponent(cmd), {
    method: "POST",
    headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
    body,
  }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
`;

// Sends save_pdf's raw bytes (given as base64) with its two headers.
const SEND_PDF = `
  const [base64, headers, done] = arguments;
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  fetch("ipc://localhost/save_pdf", {
    method: "POST",
    headers: { "content-type": "application/octet-stream", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret, ...headers },
    body: bytes,
  }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
`;

// Hands one PDF document (given as base64) to print_native with its request (JSON text, sent as it
// is so that a repeated member can be tried) in the request header, as the page does.
const SEND_DOCUMENT = `
  const [base64, request, done] = arguments;
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  fetch("ipc://localhost/print_native", {
    method: "POST",
    headers: {
      "content-type": "application/octet-stream",
      "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret,
      "x-tallyquill-print": encodeURIComponent(request),
    },
    body: bytes,
  }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
`;

/** An A4 document of `count` pages, each framed and numbered from `first`. */
async function a4Document(count: number, first = 1): Promise<Buffer> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 0; i < count; i += 1) {
    const page = doc.addPage([(210 * 72) / 25.4, (297 * 72) / 25.4]);
    page.drawRectangle({ x: 10, y: 10, width: page.getWidth() - 20, height: page.getHeight() - 20, borderWidth: 1.4 });
    page.drawText(`TQ E2E page ${first + i}`, { x: 40, y: page.getHeight() - 60, size: 14, font });
  }
  return Buffer.from(await doc.save());
}

// A part's first document unless a test says otherwise.
const A4 = { pageWidthMm: 210, pageHeightMm: 297, index: 0 };

// A file made immutable by a test must be unlocked before the folder can go.
const work = privateCupsForFile("tallyquill-print-", () => session, { beforeRemove: unlockLockedFile });
let session: DesktopSession | null = null;
let dialogAnswer = "";

function unlockLockedFile(folder: string): void {
  const locked = join(folder, "locked.pdf");
  if (!existsSync(locked)) return;
  try {
    execFileSync("chattr", ["-i", locked], { stdio: "ignore" });
  } catch {
    // never made immutable
  }
}

async function printNative(request: Record<string, unknown> | string, document: Buffer): Promise<Answer> {
  const text = typeof request === "string" ? request : JSON.stringify(request);
  return session!.executeAsync<Answer>(SEND_DOCUMENT, document.toString("base64"), text);
}

/** The text of every page of a saved job, in order. */
function printedPages(job: string): string[] {
  return [...execFileSync("pdftotext", [job, "-"], { encoding: "utf8" }).matchAll(/TQ E2E page \d+/g)].map((m) => m[0]);
}

beforeAll(async () => {
  dialogAnswer = work.emptyFile("save-answer.txt");
  session = await launchDesktop({
    env: { ...work.cups.env, TALLYQUILL_TEST_SAVE_DIALOG: dialogAnswer },
  });
  await session.waitForStderr(READY);
}, 60_000);

describe("silent print", () => {
  it("prints a three-page document as one job of three 210 x 297 mm pages, on the named and the default queue", async () => {
    const three = await a4Document(3);
    const named = await printNative({ ...A4, printer: "Q", pages: 3, job: "tq-e2e-named", last: true }, three);
    expect(named).toEqual({ status: 200, body: '"printed"' });
    const [first] = await work.cups.waitForJobs(1);
    const printed = pdfPages(join(work.cups.jobs, first!));
    expect(printed.pages).toBe(3);
    expect(printed.widthMm).toBeCloseTo(210, 0);
    expect(printed.heightMm).toBeCloseTo(297, 0);

    const byDefault = await printNative({ ...A4, pages: 3, job: "tq-e2e-default", last: true }, three);
    expect(byDefault).toEqual({ status: 200, body: '"printed"' });
    await work.cups.waitForJobs(2);
  });

  it("prints the documents of one part as one job, in order; a part ended early prints nothing", async () => {
    const before = new Set(work.cups.savedJobs());
    const part = (job: string, pages: number, last: boolean, index = 0) => ({ ...A4, printer: "Q", pages, job, last, index });
    expect(await printNative(part("tq-e2e-part", 2, false), await a4Document(2, 1))).toEqual({ status: 200, body: '"printed"' });
    expect(await printNative(part("tq-e2e-part", 1, true, 1), await a4Document(1, 3))).toEqual({ status: 200, body: '"printed"' });
    const whole = await work.cups.waitForNewJob(before);
    expect(printedPages(whole)).toEqual(["TQ E2E page 1", "TQ E2E page 2", "TQ E2E page 3"]);

    before.add(whole.split("/").at(-1)!);
    expect(await printNative(part("tq-e2e-ended", 2, false), await a4Document(2, 1))).toEqual({ status: 200, body: '"printed"' });
    // Another printer for a later document of the same part is refused; so is a changed page size.
    const moved = await printNative({ ...part("tq-e2e-ended", 1, false, 1), printer: null }, await a4Document(1, 3));
    expect(moved).toEqual({ status: 400, body: '"PrintFailed: the print job changed its printer or page size"' });
    expect(await printNative(part("tq-e2e-ended", 0, true), Buffer.alloc(0))).toEqual({ status: 200, body: '"closed"' });
    // Its job was cancelled while held: gone from the queue, nothing of it saved.
    expect(work.cups.unfinishedJobs()).toEqual([]);
    expect(work.cups.savedJobs().filter((name) => !before.has(name))).toEqual([]);
    // A document after the part ended opens no job of its own.
    const late = await printNative(part("tq-e2e-ended", 1, true, 1), await a4Document(1, 3));
    expect(late).toEqual({ status: 400, body: '"PrintFailed: the print job has already ended"' });
    expect(work.cups.unfinishedJobs()).toEqual([]);
    // Ending a part the host does not know has nothing to do.
    expect(await printNative(part("tq-e2e-unknown", 0, true), Buffer.alloc(0))).toEqual({ status: 200, body: '"closed"' });
  });

  it("prints twenty parts sent at once: every one answers and every job arrives", async () => {
    const one = await a4Document(1);
    const before = work.cups.savedJobs().length;
    await session!.execute(
      `const [base64, requests] = arguments;
       const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
       const send = (request) => fetch("ipc://localhost/print_native", {
         method: "POST",
         headers: { "content-type": "application/octet-stream", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret, "x-tallyquill-print": encodeURIComponent(JSON.stringify(request)) },
         body: bytes,
       }).then(async (r) => ({ status: r.status, body: await r.text() }), (e) => ({ status: -1, body: String(e) }));
       window.__printAnswers = null;
       Promise.all(requests.map(send)).then((answers) => { window.__printAnswers = answers; });`,
      one.toString("base64"),
      Array.from({ length: 20 }, (_, i) => ({ ...A4, printer: "Q", pages: 1, job: `tq-e2e-many-${i}`, last: true })),
    );
    const answers = await session!.waitFor<Answer[]>("return window.__printAnswers", 60_000);
    expect(answers).toEqual(Array.from({ length: 20 }, () => ({ status: 200, body: '"printed"' })));
    expect((await work.cups.waitForJobs(before + 20)).length).toBe(before + 20);
    expect(session!.stderr()).not.toContain("web process ended");
  });

  it("answers PrinterUnavailable for a refusing queue and an unknown name, and prints nothing", async () => {
    const one = await a4Document(1);
    const before = work.cups.savedJobs().length;
    work.cups.run("cupsreject", "Q");
    try {
      const refused = await printNative({ ...A4, printer: "Q", pages: 1, job: "tq-e2e-refused", last: true }, one);
      expect(refused).toEqual({ status: 400, body: '"PrinterUnavailable"' });
    } finally {
      work.cups.run("cupsaccept", "Q");
    }
    const unknown = await printNative({ ...A4, printer: "No Such Queue", pages: 1, job: "tq-e2e-unknown-queue", last: true }, one);
    expect(unknown).toEqual({ status: 400, body: '"PrinterUnavailable"' });
    expect(work.cups.savedJobs().length).toBe(before);
  });

  it("refuses requests that are not a page, a printer name, a part or a whole PDF before printing", async () => {
    const one = await a4Document(1);
    const before = work.cups.savedJobs().length;
    const request = { ...A4, printer: "Q", pages: 1, job: "tq-e2e-refusals", last: true };
    const small = await printNative({ ...request, pageWidthMm: 9.99, pages: 2 }, one);
    expect(small).toEqual({ status: 400, body: JSON.stringify("PrintFailed: not a page (9.99 \u00D7 297 mm, 2 pages)") });
    const blank = await printNative({ ...request, printer: "   " }, one);
    expect(blank).toEqual({ status: 400, body: '"PrintFailed: not a printer name"' });
    const repeated = await printNative('{"pageWidthMm":210,"pageHeightMm":297,"job":"tq-e2e-twice","last":true,"index":0,"pages":1,"pages":2}', one);
    expect(repeated).toEqual({ status: 400, body: JSON.stringify("invalid args `request` for command `print_native`: duplicate field `pages`") });
    for (const job of ["", "../spool", "x".repeat(65)]) {
      const answer = await printNative({ ...request, job }, one);
      expect(answer.status, job).toBe(400);
      expect(JSON.parse(answer.body), job).toMatch(/^invalid args `request` for command `print_native`: /);
    }
    const cut = one.subarray(0, one.length - 64);
    const notAPdf = '"PrintFailed: the document is not a PDF"';
    for (const bytes of [cut, Buffer.from("hello"), Buffer.from("%PDF-1.7\n% forty bytes and no PDF at all\n%%EOF\n")]) {
      expect(await printNative({ ...request, job: `tq-e2e-not-pdf-${bytes.length}` }, bytes)).toEqual({ status: 400, body: notAPdf });
    }
    // One page where the request says two, and three where it says one.
    expect(await printNative({ ...request, job: "tq-e2e-count-1", pages: 2 }, one)).toEqual({ status: 400, body: '"PrintFailed: the document holds 1 pages, not 2"' });
    expect(await printNative({ ...request, job: "tq-e2e-count-3" }, await a4Document(3))).toEqual({ status: 400, body: '"PrintFailed: the document holds 3 pages, not 1"' });
    expect(work.cups.savedJobs().length).toBe(before);
  });

  it("lists the queue and the default printer", async () => {
    const listed = await session!.executeAsync<Answer>(SEND_JSON, "list_printers", "{}");
    expect(listed.status).toBe(200);
    expect(JSON.parse(listed.body)).toEqual({ printers: ["Q"], defaultPrinter: "Q" });
  });
});

describe("PDF save", () => {
  const pdf = Buffer.concat([Buffer.from("%PDF-1.7\n"), Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 31) % 256))]);
  const headers = { "x-tallyquill-name": encodeURIComponent("Cheques: March/April.PDF"), "x-tallyquill-count": " 12 " };

  async function savePdf(bytes: Buffer, extra: Record<string, string> = headers): Promise<Answer> {
    return session!.executeAsync<Answer>(SEND_PDF, bytes.toString("base64"), extra);
  }

  it("writes exactly the bytes sent where the dialog answered, offering the cleaned name", async () => {
    const target = join(work.folder, "saved.pdf");
    writeFileSync(dialogAnswer, target + "\n");
    const saved = await savePdf(pdf);
    expect(saved.status).toBe(200);
    expect(JSON.parse(saved.body)).toEqual({ saved: true, path: target });
    expect(readFileSync(target).equals(pdf)).toBe(true);
    expect(readFileSync(dialogAnswer + ".asked", "utf8")).toBe("Cheques- March-April.PDF");
  });

  it("answers io with a message starting with the path for a read-only target", async () => {
    const target = join(work.folder, "locked.pdf");
    writeFileSync(target, "keep");
    chmodSync(target, 0o444);
    // The superuser writes through file modes: make the file immutable as well.
    if (process.getuid?.() === 0) execFileSync("chattr", ["+i", target]);
    writeFileSync(dialogAnswer, target + "\n");
    const failed = await savePdf(pdf);
    expect(failed.status).toBe(200);
    const reply = JSON.parse(failed.body) as { saved: boolean; reason: string; message: string };
    expect(reply.saved).toBe(false);
    expect(reply.reason).toBe("io");
    expect(reply.message.startsWith(target + ": ")).toBe(true);
    expect(readFileSync(target, "utf8")).toBe("keep");
  });

  it("answers cancelled when the dialog is closed, and refuses a bad request before any dialog", async () => {
    writeFileSync(dialogAnswer, "");
    const cancelled = await savePdf(pdf);
    expect(JSON.parse(cancelled.body)).toEqual({ saved: false, reason: "cancelled", message: null });

    rmSync(dialogAnswer + ".asked", { force: true });
    const noCount = await savePdf(pdf, { "x-tallyquill-name": "a" });
    expect(noCount).toEqual({ status: 400, body: '"missing header x-tallyquill-count"' });
    const notPdf = await savePdf(Buffer.from("hello"), headers);
    expect(notPdf).toEqual({ status: 400, body: '"the body is not a PDF"' });
    expect(existsSync(dialogAnswer + ".asked")).toBe(false);
  });
});
