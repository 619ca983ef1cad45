// Arabic words stay on their line in the real program. WebKitGTK draws a run of glyphs moved by the
// vertical offset of its first glyph (a tanween, or a dot drawn apart from its letter), and every
// word of a line with kept spaces is a run of its own: printed words rose and dropped off the
// line, and in text fields words with a tanween rose. Printed lines are compared with the
// program's own PDF export of the same cheques, word by word; text fields with each other. It
// also drops every other glyph's vertical offset, so the interface's vowel marks are measured on
// their letters.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { emptyChequeValues, type ChequeJob } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import type { Field, FieldAlign, Zone } from "@/app/model/template";
import { mapChequePoint, placeChequeOnPage } from "@/app/print/placement";
import { defaultPrinterProfile } from "@/app/print/profiles";
import { decodePng } from "./support/png";
import { privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const DPI = 600;
const PX_PER_MM = DPI / 25.4;
const CHEQUE = { widthMm: 175, heightMm: 80 };
const WORDS: Zone = { x: 10, y: 15, w: 155, h: 10 };
// Narrower than the memo in three of the families, so their lines are condensed.
const MEMO: Zone = { x: 20, y: 40, w: 45, h: 10 };
const MEMO_TEXT = "مائتان وخمسون ألفاً جنيهاً";

// Each family's memo is aligned its own way; Cairo and IBM Plex Sans Arabic take the no-break
// spaces. Some amounts in words are filled to the box's edge, with stars or with kashidas.
const FAMILIES: [family: string, memoAlign: FieldAlign, wordsFill: string][] = [
  ["Noto Naskh Arabic", "left", "*"],
  ["Amiri", "center", "\u0640"],
  ["Noto Sans Arabic", "right", ""],
  ["Cairo", "left", "*"],
  ["IBM Plex Sans Arabic", "center", ""],
];

const work = privateCupsForFile("tallyquill-arabic-", () => session);
let dialogAnswer = "";
let session: DesktopSession | null = null;

beforeAll(async () => {
  dialogAnswer = work.emptyFile("save-answer.txt");
  session = await launchDesktop({ env: { ...work.cups.env, TALLYQUILL_TEST_SAVE_DIALOG: dialogAnswer } });
  await session.waitForStderr(READY);
  await session.waitFor("return typeof window.__TALLYQUILL_PRINT_TEST__ === 'object'");
}, 60_000);

const SIZE_PT = 14;

function arabicField(type: Field["type"], id: string, zone: Zone, family: string, align: FieldAlign): Field {
  const field = newField(type, { id, lang: "ar", zones: [zone] });
  return { ...field, align, font: { ...field.font, family, sizePt: SIZE_PT }, fit: { ...field.fit, shrink: false } };
}

function job([family, memoAlign, wordsFill]: (typeof FAMILIES)[number]): ChequeJob {
  const words = { ...arabicField("amount_words", "words", WORDS, family, "right"), fillChar: wordsFill };
  const fields = [words, arabicField("text", "memo", MEMO, family, memoAlign)];
  return {
    snapshot: { templateId: `tq-e2e-arabic-${family}`, name: `TQ E2E ${family}`, ...CHEQUE, fields, schemaVersion: 6 },
    values: { ...emptyChequeValues(), amount: "253013.35", fields: { memo: MEMO_TEXT } },
  };
}

interface Outcome {
  outcome: "done" | "failed";
  message?: string;
  path?: string | null;
}

const CALL_HANDLE = `
  const [method, args, done] = arguments;
  window.__TALLYQUILL_PRINT_TEST__[method](...args).then(done, (e) => done({ outcome: "thrown", message: String(e) }));
`;

async function call(method: string, ...args: unknown[]): Promise<Outcome> {
  return session!.executeAsync<Outcome>(CALL_HANDLE, method, args);
}

/** Grey pixels of a picture, and where its top-left pixel lies in the unit its rulers use. */
interface Ink {
  width: number;
  height: number;
  grey: Uint8Array;
  left: number;
  top: number;
  /** Pixels per unit. */
  scale: number;
}

const dark = (ink: Ink, x: number, y: number) => ink.grey[y * ink.width + x]! < 128;

/** A zone of one PDF page, in cheque mm; `corner` is where the cheque's corner lies on the page. */
function rasterise(pdf: string, page: number, zone: Zone, corner: { x: number; y: number }, dpi = DPI): Ink {
  const PX_PER_MM = dpi / 25.4;
  const margin = 3;
  const x = Math.floor((zone.x - margin + corner.x) * PX_PER_MM);
  const y = Math.floor((zone.y - margin + corner.y) * PX_PER_MM);
  const crop = ["-x", String(x), "-y", String(y), "-W", String(Math.ceil((zone.w + 2 * margin) * PX_PER_MM)), "-H", String(Math.ceil((zone.h + 2 * margin) * PX_PER_MM))];
  const out = join(work.folder, `page-${page}-${x}-${y}`);
  execFileSync("pdftoppm", ["-r", String(dpi), "-gray", "-f", String(page), "-l", String(page), "-singlefile", ...crop, pdf, out]);
  const bytes = readFileSync(`${out}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 64).toString("latin1"));
  if (!header) throw new Error("pdftoppm wrote no 8-bit PGM");
  return {
    width: Number(header[1]),
    height: Number(header[2]),
    grey: bytes.subarray(header[0].length),
    left: x / PX_PER_MM - corner.x,
    top: y / PX_PER_MM - corner.y,
    scale: PX_PER_MM,
  };
}

interface Span {
  left: number;
  right: number;
}

/** Words: runs of inked columns parted by gaps wider than `gap` (in the picture's unit). */
function words(ink: Ink, gap: number): Span[] {
  const found: Span[] = [];
  let start = -1;
  let last = -1;
  const close = () => found.push({ left: ink.left + start / ink.scale, right: ink.left + (last + 1) / ink.scale });
  for (let x = 0; x < ink.width; x += 1) {
    let inked = false;
    for (let y = 0; y < ink.height && !inked; y += 1) inked = dark(ink, x, y);
    if (!inked) continue;
    if (start >= 0 && (x - last - 1) / ink.scale > gap) {
      close();
      start = -1;
    }
    if (start < 0) start = x;
    last = x;
  }
  if (start >= 0) close();
  return found;
}

/**
 * A word's baseline: the row with the most ink between its edges. Arabic letters join along a
 * stroke on the baseline, so that row is the baseline wherever the word is drawn; a word that rose
 * or dropped takes it along.
 */
function baseline(ink: Ink, word: Span): number {
  const x0 = Math.max(0, Math.round((word.left - ink.left) * ink.scale));
  const x1 = Math.min(ink.width, Math.round((word.right - ink.left) * ink.scale));
  let best = 0;
  let most = -1;
  for (let y = 0; y < ink.height; y += 1) {
    let count = 0;
    for (let x = x0; x < x1; x += 1) if (dark(ink, x, y)) count += 1;
    if (count > most) {
      most = count;
      best = y;
    }
  }
  return ink.top + (best + 0.5) / ink.scale;
}

/** Ink per row between a word's edges. */
function rowInk(ink: Ink, word: Span): number[] {
  const x0 = Math.max(0, Math.round((word.left - ink.left) * ink.scale));
  const x1 = Math.min(ink.width, Math.round((word.right - ink.left) * ink.scale));
  return Array.from({ length: ink.height }, (_, y) => {
    let count = 0;
    for (let x = x0; x < x1; x += 1) if (dark(ink, x, y)) count += 1;
    return count;
  });
}

/**
 * How far a word lies below where `reference` draws it (mm; two pictures at one scale): the shift
 * that lays its ink rows best over the reference's. A word that rose or dropped moves its baseline
 * by that much, and the shift is read as well from a row of stars as from Arabic letters, whose
 * busiest row a star lacks.
 */
function drop(reference: Ink, ink: Ink, word: Span): number {
  const want = rowInk(reference, word);
  const got = rowInk(ink, word);
  // Row y of the reference lies at row y + aligned of the other picture.
  const aligned = Math.round((reference.top - ink.top) * ink.scale);
  const reach = Math.round(3 * ink.scale);
  let best = 0;
  let most = -1;
  for (let shift = -reach; shift <= reach; shift += 1) {
    let overlap = 0;
    want.forEach((count, y) => (overlap += count * (got[y + aligned + shift] ?? 0)));
    if (overlap > most) {
      most = overlap;
      best = shift;
    }
  }
  return best / ink.scale;
}

/** The program's PDF export of the Arabic cheques and the job the queue saved of the same print. */
let exported = "";
let printed = "";

async function printAndExport(): Promise<void> {
  if (printed) return;
  const jobs = FAMILIES.map(job);
  exported = join(work.folder, "export.pdf");
  writeFileSync(dialogAnswer, exported + "\n");
  expect(await call("exportPdf", jobs, "TQ E2E arabic.pdf")).toMatchObject({ outcome: "done", path: exported });
  const before = new Set(work.cups.savedJobs());
  expect(await call("printJobs", jobs, defaultPrinterProfile(), { printer: "Q" })).toEqual({ outcome: "done" });
  printed = await work.cups.waitForNewJob(before);
}

/** A connected patch of ink: its centre and its box, in the picture's unit. */
interface Blob {
  x: number;
  y: number;
  area: number;
  width: number;
  height: number;
}

/** The picture's patches of ink, each a set of dark pixels touching side or corner. */
function blobs(ink: Ink): Blob[] {
  const seen = new Uint8Array(ink.width * ink.height);
  const found: Blob[] = [];
  const stack: number[] = [];
  for (let start = 0; start < seen.length; start += 1) {
    if (seen[start] || ink.grey[start]! >= 128) continue;
    seen[start] = 1;
    stack.push(start);
    let [area, sumX, sumY] = [0, 0, 0];
    let [left, top, right, bottom] = [ink.width, ink.height, 0, 0];
    while (stack.length > 0) {
      const at = stack.pop()!;
      const x = at % ink.width;
      const y = (at - x) / ink.width;
      area += 1;
      sumX += x;
      sumY += y;
      [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
      for (let dy = -1; dy <= 1; dy += 1) {
        for (let dx = -1; dx <= 1; dx += 1) {
          const [nx, ny] = [x + dx, y + dy];
          if (nx < 0 || ny < 0 || nx >= ink.width || ny >= ink.height) continue;
          const next = ny * ink.width + nx;
          if (seen[next] || ink.grey[next]! >= 128) continue;
          seen[next] = 1;
          stack.push(next);
        }
      }
    }
    found.push({
      x: ink.left + (sumX / area + 0.5) / ink.scale,
      y: ink.top + (sumY / area + 0.5) / ink.scale,
      area: area / ink.scale ** 2,
      width: (right - left + 1) / ink.scale,
      height: (bottom - top + 1) / ink.scale,
    });
  }
  return found;
}

const MARKS_DPI = 300;
const MARK_TOLERANCE_MM = 0.15;

/**
 * The dots, vowel marks and hamzas of a line: the patches of ink no larger than 0.3 em either way.
 * Letters, alefs and fill stars are larger; a mark that fell onto its letter on paper joins it
 * there and is missed.
 */
function marksOf(ink: Ink): Blob[] {
  const most = 0.3 * SIZE_PT * (25.4 / 72);
  return blobs(ink).filter((blob) => blob.width <= most && blob.height <= most);
}

/** How far the nearest of `others` lies from `mark` (mm). */
function nearest(mark: Blob, others: readonly Blob[]): number {
  return Math.min(Number.POSITIVE_INFINITY, ...others.map((other) => Math.hypot(other.x - mark.x, other.y - mark.y)));
}

describe("Arabic cheque lines printed through CUPS", () => {
  it("keep every word on the PDF export's baseline and the line where the PDF puts it, in every Arabic print family", async () => {
    await printAndExport();
    const corner = mapChequePoint(placeChequeOnPage(CHEQUE.widthMm, CHEQUE.heightMm, defaultPrinterProfile()), 0, 0);
    const misplaced: string[] = [];
    FAMILIES.forEach(([family], index) => {
      for (const [line, zone] of [["words", WORDS], ["memo", MEMO]] as const) {
        const pdf = rasterise(exported, index + 1, zone, { x: 0, y: 0 });
        const paper = rasterise(printed, index + 1, zone, corner);
        // Measured between the edges of the PDF's words, so both pictures are read alike.
        const expected = words(pdf, 0.6);
        expect(expected.length, `${family} ${line}: words found`).toBeGreaterThanOrEqual(4);
        expected.forEach((word, i) => {
          const off = drop(pdf, paper, word);
          if (Math.abs(off) > 0.15) misplaced.push(`${family} ${line} word ${i + 1}: ${off.toFixed(2)} mm off the baseline`);
        });
        const drawn = words(paper, 0.6);
        const [first, last] = [drawn[0], drawn.at(-1)];
        const [pdfFirst, pdfLast] = [expected[0]!, expected.at(-1)!];
        if (!first || !last || Math.abs(first.left - pdfFirst.left) > 0.3 || Math.abs(last.right - pdfLast.right) > 0.3) {
          misplaced.push(`${family} ${line}: spans ${first?.left.toFixed(2)}–${last?.right.toFixed(2)} mm, the PDF ${pdfFirst.left.toFixed(2)}–${pdfLast.right.toFixed(2)} mm`);
        }
      }
    });
    expect(misplaced).toEqual([]);
  });

  it("put every dot and vowel mark above and below the letters where the PDF export puts it, in every Arabic print family", async () => {
    await printAndExport();
    const corner = mapChequePoint(placeChequeOnPage(CHEQUE.widthMm, CHEQUE.heightMm, defaultPrinterProfile()), 0, 0);
    const report: string[] = [];
    const astray: string[] = [];
    FAMILIES.forEach(([family], index) => {
      for (const [line, zone] of [["words", WORDS], ["memo", MEMO]] as const) {
        const pdf = rasterise(exported, index + 1, zone, { x: 0, y: 0 }, MARKS_DPI);
        const paper = rasterise(printed, index + 1, zone, corner, MARKS_DPI);
        const wanted = marksOf(pdf);
        const found = marksOf(paper);
        const offs = wanted.map((mark) => nearest(mark, found));
        const far = offs.filter((off) => off > MARK_TOLERANCE_MM);
        report.push(`${family} ${line}: ${wanted.length} marks, ${found.length} on paper, ${far.length} more than ${MARK_TOLERANCE_MM} mm off, worst ${Math.max(0, ...offs).toFixed(2)} mm`);
        wanted.forEach((mark, i) => {
          if (offs[i]! > MARK_TOLERANCE_MM) astray.push(`${family} ${line}: the mark at ${mark.x.toFixed(2)}, ${mark.y.toFixed(2)} mm lies ${offs[i]!.toFixed(2)} mm from any on paper`);
        });
        // And nothing on paper that the export does not have.
        for (const mark of found) {
          const off = nearest(mark, wanted);
          if (off > MARK_TOLERANCE_MM) astray.push(`${family} ${line}: a mark on paper at ${mark.x.toFixed(2)}, ${mark.y.toFixed(2)} mm lies ${off.toFixed(2)} mm from any in the export`);
        }
      }
    });
    console.log(report.join("\n"));
    expect(astray).toEqual([]);
  });
});

describe("Arabic words in the interface's text fields", () => {
  it.each(["en", "ar"] as const)("share one baseline in the %s interface", async (lang) => {
    // A text field and a text area as the screens draw them, in the interface's own fonts.
    const shown = await session!.executeAsync<{ before: string; rects: { x: number; y: number; w: number; h: number }[] }>(
      `const [lang, text, done] = arguments;
       const before = document.documentElement.lang;
       document.documentElement.lang = lang;
       const holder = document.createElement("div");
       holder.id = "tq-e2e-fields";
       holder.style.cssText = "position:fixed;inset:0;z-index:2147483647;background:#fff;padding:16px";
       for (const tag of ["input", "textarea"]) {
         const field = document.createElement(tag);
         field.dir = "rtl";
         field.value = text;
         field.style.cssText = "display:block;width:620px;height:48px;margin-bottom:24px;font-size:20px;color:#000;background:#fff;border:0;outline:0;caret-color:transparent";
         holder.append(field);
       }
       document.body.append(holder);
       document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() =>
         done({ before, rects: [...holder.children].map((f) => { const r = f.getBoundingClientRect(); return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) }; }) }))));`,
      lang,
      "فقط مائتان وخمسون ألفاً وخمسون جنيهاً مصرياً لا غير جارٍ",
    );
    const shot = decodePng(await session!.screenshot());
    await session!.execute('document.getElementById("tq-e2e-fields").remove(); document.documentElement.lang = arguments[0];', shown.before);
    for (const rect of shown.rects) {
      const field: Ink = { width: rect.w, height: rect.h, grey: new Uint8Array(rect.w * rect.h), left: 0, top: 0, scale: 1 };
      for (let y = 0; y < rect.h; y += 1) field.grey.set(shot.grey.subarray((rect.y + y) * shot.width + rect.x, (rect.y + y) * shot.width + rect.x + rect.w), y * rect.w);
      // A lone alef has no baseline stroke to find; every word here has more than that.
      const found = words(field, 4).filter((word) => word.right - word.left >= 8);
      expect(found.length).toBeGreaterThanOrEqual(7);
      const baselines = found.map((word) => baseline(field, word));
      expect(Math.max(...baselines) - Math.min(...baselines), `baselines ${baselines.join(" ")}`).toBeLessThanOrEqual(1);
    }
  });
});

/** The rows of a picture's part between its first and last inked row, as the screen drew it. */
function inkRows(shot: { width: number; grey: Uint8Array }, rect: { x: number; y: number; w: number; h: number }): { top: number; bottom: number } {
  let top = -1;
  let bottom = -1;
  for (let y = 0; y < rect.h; y += 1) {
    let inked = false;
    for (let x = 0; x < rect.w && !inked; x += 1) inked = shot.grey[(rect.y + y) * shot.width + rect.x + x]! < 128;
    if (!inked) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  return { top, bottom };
}

describe("Arabic vowel marks in the interface", () => {
  it.each(["en", "ar"] as const)("sit on their letters in text and text fields of the %s interface", async (lang) => {
    // A kasratan below its letter reaches lower than a fathatan, which sits above it; a tanween over
    // a final alef stands above the word's tallest letter.
    const words = ["جارٍ", "جارً", "كتاباً", "كتابا"];
    const shown = await session!.executeAsync<{ before: string; rects: { x: number; y: number; w: number; h: number }[][] }>(
      `const [lang, words, done] = arguments;
       const before = document.documentElement.lang;
       document.documentElement.lang = lang;
       const holder = document.createElement("div");
       holder.id = "tq-e2e-marks";
       holder.style.cssText = "position:fixed;inset:0;z-index:2147483647;background:#fff;padding:16px;display:grid;grid-template-columns:repeat(4,160px);gap:16px";
       const rows = [];
       for (const tag of ["input", "div"]) {
         const row = [];
         for (const word of words) {
           const element = document.createElement(tag);
           element.dir = "rtl";
           if (tag === "input") element.value = word; else element.textContent = word;
           element.style.cssText = "display:block;width:160px;height:80px;line-height:80px;padding:0;font-size:32px;color:#000;background:#fff;border:0;outline:0;caret-color:transparent";
           holder.append(element);
           row.push(element);
         }
         rows.push(row);
       }
       document.body.append(holder);
       document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() =>
         done({ before, rects: rows.map((row) => row.map((f) => { const r = f.getBoundingClientRect(); return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) }; })) }))));`,
      lang,
      words,
    );
    const shot = decodePng(await session!.screenshot());
    await session!.execute('document.getElementById("tq-e2e-marks").remove(); document.documentElement.lang = arguments[0];', shown.before);
    for (const [index, rects] of shown.rects.entries()) {
      const [kasratan, fathatan, tanween, plain] = rects.map((rect) => inkRows(shot, rect));
      const where = index === 0 ? "text field" : "text";
      expect(kasratan!.bottom - fathatan!.bottom, `${where}: a kasratan's lowest row below a fathatan's`).toBeGreaterThanOrEqual(5);
      expect(plain!.top - tanween!.top, `${where}: a final alef's tanween above the word`).toBeGreaterThanOrEqual(5);
      // The words themselves stay where the plain word is: same bottom (the alef of كتابا reaches no lower).
      expect(Math.abs(tanween!.bottom - plain!.bottom), `${where}: the marked word on the plain word's line`).toBeLessThanOrEqual(1);
    }
  });
});
