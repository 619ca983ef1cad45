// Silent print, the printer list and the PDF save in the real program under Xvfb, against a private
// CUPS server started here (scripts/test-cups): its queue "Q" saves every job as <jobs>/<id>.pdf.

import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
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

// Lays out `count` A4 print pages the way the print page does, alone on the page.
const SHOW_PRINT_PAGES = `
  const count = arguments[0];
  document.getElementById("tallyquill-print-root")?.remove();
  for (const child of Array.from(document.body.children)) child.style.display = "none";
  const root = document.createElement("div");
  root.id = "tallyquill-print-root";
  for (let i = 1; i <= count; i += 1) {
    const page = document.createElement("div");
    page.className = "tq-print-page";
    Object.assign(page.style, { width: "210mm", height: "296mm", boxSizing: "border-box", border: "0.5mm solid #000",
      breakAfter: i < count ? "page" : "auto", overflow: "hidden", font: "12pt sans-serif" });
    page.textContent = "Page " + i;
    root.appendChild(page);
  }
  document.body.style.margin = "0";
  document.body.appendChild(root);
  return document.querySelectorAll("#tallyquill-print-root .tq-print-page").length;
`;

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

async function printNative(request: Record<string, unknown>): Promise<Answer> {
  return session!.executeAsync<Answer>(SEND_JSON, "print_native", JSON.stringify({ request }));
}

beforeAll(async () => {
  dialogAnswer = work.emptyFile("save-answer.txt");
  session = await launchDesktop({
    env: { ...work.cups.env, TALLYQUILL_TEST_SAVE_DIALOG: dialogAnswer },
  });
  await session.waitForStderr(READY);
}, 60_000);

describe("silent print", () => {
  it("prints three A4 pages as one PDF of three 210 x 297 mm pages, on the named and the default queue", async () => {
    expect(await session!.execute(SHOW_PRINT_PAGES, 3)).toBe(3);

    const named = await printNative({ pageWidthMm: 210, pageHeightMm: 297, printer: "Q", pages: 3 });
    expect(named).toEqual({ status: 200, body: '"printed"' });
    const [first] = await work.cups.waitForJobs(1);
    const printed = pdfPages(join(work.cups.jobs, first!));
    expect(printed.pages).toBe(3);
    expect(printed.widthMm).toBeCloseTo(210, 0);
    expect(printed.heightMm).toBeCloseTo(297, 0);

    const byDefault = await printNative({ pageWidthMm: 210, pageHeightMm: 297, pages: 3 });
    expect(byDefault).toEqual({ status: 200, body: '"printed"' });
    await work.cups.waitForJobs(2);
  });

  it("prints twenty requests sent at once: every one answers and every job arrives", async () => {
    expect(await session!.execute(SHOW_PRINT_PAGES, 3)).toBe(3);
    const before = work.cups.savedJobs().length;
    await session!.execute(
      `const [request, count] = arguments;
       const one = () => fetch("ipc://localhost/print_native", {
         method: "POST",
         headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
         body: JSON.stringify({ request }),
       }).then(async (r) => ({ status: r.status, body: await r.text() }), (e) => ({ status: -1, body: String(e) }));
       window.__printAnswers = null;
       Promise.all(Array.from({ length: count }, one)).then((answers) => { window.__printAnswers = answers; });`,
      { pageWidthMm: 210, pageHeightMm: 297, printer: "Q", pages: 3 },
      20,
    );
    const answers = await session!.waitFor<Answer[]>("return window.__printAnswers", 60_000);
    expect(answers).toEqual(Array.from({ length: 20 }, () => ({ status: 200, body: '"printed"' })));
    expect((await work.cups.waitForJobs(before + 20)).length).toBe(before + 20);
    expect(session!.stderr()).not.toContain("web process ended");
  });

  it("answers PrinterUnavailable for a refusing queue and an unknown name, and prints nothing", async () => {
    const before = work.cups.savedJobs().length;
    work.cups.run("cupsreject", "Q");
    try {
      const refused = await printNative({ pageWidthMm: 210, pageHeightMm: 297, printer: "Q", pages: 1 });
      expect(refused).toEqual({ status: 400, body: '"PrinterUnavailable"' });
    } finally {
      work.cups.run("cupsaccept", "Q");
    }
    const unknown = await printNative({ pageWidthMm: 210, pageHeightMm: 297, printer: "No Such Queue", pages: 1 });
    expect(unknown).toEqual({ status: 400, body: '"PrinterUnavailable"' });
    expect(work.cups.savedJobs().length).toBe(before);
  });

  it("refuses requests that are not a page or not a printer name before printing", async () => {
    const small = await printNative({ pageWidthMm: 9.99, pageHeightMm: 297, printer: "Q", pages: 2 });
    expect(small).toEqual({ status: 400, body: JSON.stringify("PrintFailed: not a page (9.99 \u00D7 297 mm, 2 pages)") });
    const blank = await printNative({ pageWidthMm: 210, pageHeightMm: 297, printer: "   ", pages: 1 });
    expect(blank).toEqual({ status: 400, body: '"PrintFailed: not a printer name"' });
  });

  it("refuses a request that names a member twice", async () => {
    const repeated = await session!.executeAsync<Answer>(
      SEND_JSON,
      "print_native",
      '{"request":{"pageWidthMm":210,"pageHeightMm":297,"pages":1,"pages":2}}',
    );
    expect(repeated).toEqual({
      status: 400,
      body: JSON.stringify("invalid args `request` for command `print_native`: duplicate field `pages`"),
    });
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
