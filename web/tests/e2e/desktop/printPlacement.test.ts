// What reaches the paper: the page's print container printed by the real program to a private CUPS
// queue "Q" (scripts/test-cups), each saved job rasterised at 10 px per mm and measured. The test
// cheques are drawn with edge lines and a filled 6 mm square at their top-left corner, so their
// place, size and turn on the sheet can be read off the pixels.
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { emptyChequeValues, type ChequeJob } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Zone } from "@/app/model/template";
import { defaultPrinterProfile } from "@/app/print/profiles";
import { buildAlignmentTestPage, testPageColours } from "@/features/alignment/testPage";
import { mapChequePoint, placeChequeOnPage } from "@/app/print/placement";
import type { PrinterProfile } from "@/app/data/repos/printerProfiles";
import type { ChequeRender, LineOp } from "@/app/render/types";
import { pdfPages, privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const PX_PER_MM = 10;
const TOLERANCE_MM = 0.3;
const MARK_MM = 6;

const work = privateCupsForFile("tallyquill-placement-", () => session);
let session: DesktopSession | null = null;

beforeAll(async () => {
  // The export's save dialog is answered "closed": the tests keep the bytes it made.
  const dialogAnswer = work.emptyFile("save-answer.txt");
  session = await launchDesktop({ env: { ...work.cups.env, TALLYQUILL_TEST_SAVE_DIALOG: dialogAnswer } });
  await session.waitForStderr(READY);
  await session.waitFor("return typeof window.__TALLYQUILL_PRINT_TEST__ === 'object'");
}, 60_000);

function line(x1: number, y1: number, x2: number, y2: number, thickness: number): LineOp {
  return { kind: "line", fieldId: "frame", x1, y1, x2, y2, thickness, color: "#000000" };
}

/** Half-millimetre lines just inside every edge, and the filled square at the top-left corner. */
function testCheque(widthMm: number, heightMm: number): ChequeRender {
  const t = 0.5;
  const ops = [
    line(0, t / 2, widthMm, t / 2, t),
    line(0, heightMm - t / 2, widthMm, heightMm - t / 2, t),
    line(t / 2, 0, t / 2, heightMm, t),
    line(widthMm - t / 2, 0, widthMm - t / 2, heightMm, t),
    line(0, MARK_MM / 2, MARK_MM, MARK_MM / 2, MARK_MM),
  ];
  return {
    widthMm,
    heightMm,
    fields: [{ fieldId: "frame", rotation: 0, originX: 0, originY: 0, ops, text: "", overflow: false }],
  };
}

type Edges = [left: number, top: number, right: number, bottom: number];

interface Printed {
  answer?: string;
  error?: string;
  /** Per page, each corner mark's edges as laid out (mm from the page's top-left corner). */
  marks?: Edges[][];
}

// Lays the hidden container out for a moment and reads where each corner mark's box ends.
const MEASURE_MARKS = `
  const root = document.getElementById("tallyquill-print-root");
  root.style.display = "block";
  const mm = (px) => (px * 25.4) / 96;
  const marks = Array.from(root.querySelectorAll(".tq-print-page")).map((page) => {
    const p = page.getBoundingClientRect();
    return Array.from(page.querySelectorAll("[data-page-marks] > div")).map((mark) => {
      const r = mark.getBoundingClientRect();
      return [mm(r.left - p.left), mm(r.top - p.top), mm(r.right - p.left), mm(r.bottom - p.top)];
    });
  });
  root.style.display = "";
  return marks;
`;

/**
 * Shows the document through the page's test handle and prints it on Q; answers the saved job and
 * the corner marks as laid out.
 */
async function printDocument(pages: ChequeRender[], profile: PrinterProfile, pageMarks = false): Promise<{ pdf: string; marks: Edges[][] }> {
  const before = new Set(work.cups.savedJobs());
  const printed = await session!.executeAsync<Printed>(
    `const [doc, count, done] = arguments;
     const handle = window.__TALLYQUILL_PRINT_TEST__;
     const measureMarks = () => { ${MEASURE_MARKS} };
     handle.show(doc);
     handle.print({ pageWidthMm: 210, pageHeightMm: 297, printer: "Q", pages: count })
       .then((answer) => done({ answer, marks: measureMarks() }), (error) => done({ error: String(error && error.message || error) }))
       .finally(() => handle.clear());`,
    { pages, profile, imageUrls: {}, ownedUrls: [], pageMarks },
    pages.length,
  );
  expect(printed.error).toBeUndefined();
  expect(printed.answer).toBe("printed");
  return { pdf: await work.cups.waitForNewJob(before, 20_000), marks: printed.marks ?? [] };
}

interface Raster {
  width: number;
  height: number;
  dark(x: number, y: number): boolean;
}

/** One page of the PDF in grey at 254 dpi (10 px per mm). */
function rasterise(pdf: string, page: number): Raster {
  const out = join(work.folder, `page-${Date.now()}-${page}`);
  execFileSync("pdftoppm", ["-r", "254", "-gray", "-f", String(page), "-l", String(page), "-singlefile", pdf, out]);
  const bytes = readFileSync(`${out}.pgm`);
  rmSync(`${out}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 64).toString("latin1"));
  if (!header) throw new Error("pdftoppm wrote no 8-bit PGM");
  const [text, width, height] = [header[0], Number(header[1]), Number(header[2])];
  const pixels = bytes.subarray(text.length);
  return { width, height, dark: (x, y) => pixels[y * width + x]! < 128 };
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The box around every dark pixel inside `within` (mm), in mm; null when there is none. */
function inkBox(raster: Raster, within: Box = { left: 0, top: 0, right: 210, bottom: 297 }): Box | null {
  const x0 = Math.max(0, Math.floor(within.left * PX_PER_MM));
  const y0 = Math.max(0, Math.floor(within.top * PX_PER_MM));
  const x1 = Math.min(raster.width, Math.ceil(within.right * PX_PER_MM));
  const y1 = Math.min(raster.height, Math.ceil(within.bottom * PX_PER_MM));
  let box: Box | null = null;
  for (let y = y0; y < y1; y += 1) {
    for (let x = x0; x < x1; x += 1) {
      if (!raster.dark(x, y)) continue;
      box = box
        ? { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x + 1), bottom: Math.max(box.bottom, y + 1) }
        : { left: x, top: y, right: x + 1, bottom: y + 1 };
    }
  }
  return box && { left: box.left / PX_PER_MM, top: box.top / PX_PER_MM, right: box.right / PX_PER_MM, bottom: box.bottom / PX_PER_MM };
}

/** Share of dark pixels in a box (mm). */
function inkShare(raster: Raster, box: Box): number {
  let dark = 0;
  let all = 0;
  for (let y = Math.round(box.top * PX_PER_MM); y < Math.round(box.bottom * PX_PER_MM); y += 1) {
    for (let x = Math.round(box.left * PX_PER_MM); x < Math.round(box.right * PX_PER_MM); x += 1) {
      all += 1;
      if (raster.dark(x, y)) dark += 1;
    }
  }
  return dark / all;
}

/** Where a cheque rectangle lands on the page (mm): the box around its four mapped corners. */
function expectedBox(profile: PrinterProfile, w: number, h: number, rect: Box = { left: 0, top: 0, right: w, bottom: h }): Box {
  const placement = placeChequeOnPage(w, h, profile);
  const corners = [
    mapChequePoint(placement, rect.left, rect.top),
    mapChequePoint(placement, rect.right, rect.top),
    mapChequePoint(placement, rect.left, rect.bottom),
    mapChequePoint(placement, rect.right, rect.bottom),
  ];
  const xs = corners.map((p) => p.x);
  const ys = corners.map((p) => p.y);
  return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
}

/** What of a box the sheet can show: a cheque moved past an edge is cut there. */
function onSheet(box: Box): Box {
  const clamp = (value: number, max: number) => Math.min(max, Math.max(0, value));
  return { left: clamp(box.left, 210), top: clamp(box.top, 297), right: clamp(box.right, 210), bottom: clamp(box.bottom, 297) };
}

function expectClose(actual: Box | null, expected: Box, tolerance = TOLERANCE_MM): void {
  expect(actual).not.toBeNull();
  for (const side of ["left", "top", "right", "bottom"] as const) {
    expect(Math.abs(actual![side] - expected[side]), `${side}: ${actual![side]} against ${expected[side]}`).toBeLessThanOrEqual(tolerance);
  }
}

/** The filled square is at the cheque's top-left corner and nowhere else. */
function expectMarkAtTopLeft(raster: Raster, profile: PrinterProfile, w: number, h: number): void {
  const inset = 1;
  const square = (left: number, top: number): Box => ({ left: left + inset, top: top + inset, right: left + MARK_MM - inset, bottom: top + MARK_MM - inset });
  const mark = expectedBox(profile, w, h, square(0, 0));
  expect(inkShare(raster, mark)).toBeGreaterThan(0.95);
  for (const [left, top] of [[w - MARK_MM, 0], [0, h - MARK_MM], [w - MARK_MM, h - MARK_MM]] as const) {
    expect(inkShare(raster, expectedBox(profile, w, h, square(left, top)))).toBeLessThan(0.05);
  }
}

describe("printed placement", () => {
  it("tells the page it runs on Linux under a test, and prints through the page's own container", async () => {
    const said = await session!.execute<{ platform: string; automation: boolean; handle: boolean }>(
      `const internals = window.__TALLYQUILL_INTERNALS__;
       return { platform: internals.platform, automation: internals.automation, handle: typeof window.__TALLYQUILL_PRINT_TEST__ };`,
    );
    expect(said).toEqual({ platform: "linux", automation: true, handle: "object" });
  });

  it.each([
    ["a 175 × 80 mm cheque with the default profile", 175, 80, defaultPrinterProfile()],
    ["a 200 × 90 mm cheque turned 90°", 200, 90, { ...defaultPrinterProfile("Q"), rotation: 90 }],
    [
      "a 175 × 80 mm cheque moved 1.5 / −2 mm and scaled 102 / 98 % from the bottom right",
      175,
      80,
      { ...defaultPrinterProfile("Q"), offsetXMm: 1.5, offsetYMm: -2, scaleX: 102, scaleY: 98, registration: "bottom_right" },
    ],
  ] as const)("puts %s where the placement says, within 0.3 mm", async (_, w, h, profile) => {
    const { pdf } = await printDocument([testCheque(w, h)], profile);
    expect(pdfPages(pdf).pages).toBe(1);
    const raster = rasterise(pdf, 1);
    // The last profile moves the cheque's top 0.4 mm past the sheet's edge: that strip is cut.
    expectClose(inkBox(raster), onSheet(expectedBox(profile, w, h)));
    expectMarkAtTopLeft(raster, profile, w, h);
  });

  it("prints three cheques on exactly three A4 sheets, each with its corner marks 3 mm inside the page", async () => {
    const profile = defaultPrinterProfile();
    const cheque = testCheque(175, 80);
    const { pdf, marks } = await printDocument([cheque, cheque, cheque], profile, true);
    // As laid out in the program's page, style sheet and all: every L's outer edges 3 mm inside the
    // sheet, its stroke outside its 6 mm box. WebKit lays a 0.3 mm stroke out one CSS pixel wide
    // (0.26 mm), so an outer edge may sit 0.04 mm short; a stroke inside the box would be 0.3 mm off.
    const outerEdges: [side: number, at: number][][] = [
      [[0, 3], [1, 3]],
      [[2, 207], [1, 3]],
      [[0, 3], [3, 294]],
      [[2, 207], [3, 294]],
    ];
    expect(marks).toHaveLength(3);
    for (const page of marks) {
      expect(page).toHaveLength(4);
      page.forEach((edges, corner) => {
        for (const [side, at] of outerEdges[corner]!) {
          expect(Math.abs(edges[side]! - at), `corner ${corner}, side ${side}: ${edges[side]}`).toBeLessThan(0.05);
        }
      });
    }
    const info = pdfPages(pdf);
    expect(info.pages).toBe(3);
    expect(info.widthMm).toBeCloseTo(210, 0);
    expect(info.heightMm).toBeCloseTo(297, 0);
    for (const page of [1, 2, 3]) {
      const raster = rasterise(pdf, page);
      // Each corner's L, measured in a 15 mm square at that corner of the page. WebKit snaps strokes
      // to whole CSS pixels (0.26 mm), so paper shows the marks only to that; the layout above is exact.
      const topLeft = inkBox(raster, { left: 0, top: 0, right: 15, bottom: 15 });
      const topRight = inkBox(raster, { left: 195, top: 0, right: 210, bottom: 15 });
      const bottomLeft = inkBox(raster, { left: 0, top: 282, right: 15, bottom: 297 });
      const bottomRight = inkBox(raster, { left: 195, top: 282, right: 210, bottom: 297 });
      expectClose(topLeft, { left: 3, top: 3, right: 9.3, bottom: 9.3 });
      expectClose(topRight, { left: 200.7, top: 3, right: 207, bottom: 9.3 });
      expectClose(bottomLeft, { left: 3, top: 287.7, right: 9.3, bottom: 294 });
      expectClose(bottomRight, { left: 200.7, top: 287.7, right: 207, bottom: 294 });
      expectClose(inkBox(raster, { left: 15, top: 0, right: 195, bottom: 282 }), expectedBox(profile, 175, 80));
    }
  });
});

interface Outcome {
  outcome: "done" | "failed";
  message?: string;
  bytes?: string;
}

const CALL_HANDLE = `
  const [method, args, done] = arguments;
  window.__TALLYQUILL_PRINT_TEST__[method](...args).then(done, (e) => done({ outcome: "thrown", message: String(e) }));
`;

async function call(method: string, ...args: unknown[]): Promise<Outcome> {
  return session!.executeAsync<Outcome>(CALL_HANDLE, method, args);
}

/** Prints the jobs through the print service on Q; the saved job. */
async function printJobs(jobs: ChequeJob[], options: Record<string, unknown> = {}): Promise<string> {
  const before = new Set(work.cups.savedJobs());
  expect(await call("printJobs", jobs, defaultPrinterProfile(), { printer: "Q", ...options })).toEqual({ outcome: "done" });
  return work.cups.waitForNewJob(before, 60_000);
}

/** The jobs' PDF export, as a file. */
async function exportJobs(jobs: ChequeJob[], name: string): Promise<string> {
  const made = await call("exportPdf", jobs, `${name}.pdf`);
  expect(made.outcome).toBe("done");
  const file = join(work.folder, `${name}.pdf`);
  writeFileSync(file, Buffer.from(made.bytes ?? "", "base64"));
  return file;
}

const FINE_DPI = 300;

interface GreyPage {
  width: number;
  height: number;
  grey: Uint8Array;
  pxPerMm: number;
}

function rasteriseGrey(pdf: string, page: number, dpi = FINE_DPI): GreyPage {
  const out = join(work.folder, `fine-${Date.now()}-${page}`);
  execFileSync("pdftoppm", ["-r", String(dpi), "-gray", "-f", String(page), "-l", String(page), "-singlefile", pdf, out]);
  const bytes = readFileSync(`${out}.pgm`);
  rmSync(`${out}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 64).toString("latin1"));
  if (!header) throw new Error("pdftoppm wrote no 8-bit PGM");
  return { width: Number(header[1]), height: Number(header[2]), grey: bytes.subarray(header[0].length), pxPerMm: dpi / 25.4 };
}

interface Segment {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

interface LineReading {
  /** Whether every cross-section of the line's middle holds ink. */
  present: boolean;
  /** The ink across the line, as a width in mm: a black line's thickness (its anti-aliased edges counted by their grey). */
  thickness: number;
}

/**
 * Reads a line across or down the page (mm) in its middle four fifths, away from its ends and what
 * meets them: at every pixel along it, the cross-section within `reach` mm of where it should be.
 */
function readLine(page: GreyPage, line: Segment, reach = 0.35): LineReading {
  const across = Math.abs(line.y2 - line.y1) < 1e-6;
  if (!across && Math.abs(line.x2 - line.x1) > 1e-6) throw new Error("only lines across or down are read");
  const k = page.pxPerMm;
  const [from, to] = across ? [Math.min(line.x1, line.x2), Math.max(line.x1, line.x2)] : [Math.min(line.y1, line.y2), Math.max(line.y1, line.y2)];
  const centre = across ? line.y1 : line.x1;
  const length = to - from;
  let present = true;
  let sum = 0;
  let count = 0;
  for (let along = Math.round((from + length / 10) * k); along <= Math.round((to - length / 10) * k); along += 1) {
    let ink = 0;
    let dark = false;
    for (let side = Math.floor((centre - reach) * k); side <= Math.ceil((centre + reach) * k); side += 1) {
      const grey = across ? page.grey[side * page.width + along]! : page.grey[along * page.width + side]!;
      ink += 1 - grey / 255;
      if (grey < 128) dark = true;
    }
    present &&= dark;
    sum += ink / k;
    count += 1;
  }
  return { present, thickness: count === 0 ? 0 : sum / count };
}

/** A cheque point on the page under the default profile. */
function onPage(x: number, y: number, widthMm = 175, heightMm = 80): { x: number; y: number } {
  return mapChequePoint(placeChequeOnPage(widthMm, heightMm, defaultPrinterProfile()), x, y);
}

function lineField(id: string, from: { x: number; y: number }, to: { x: number; y: number }, thickness: number) {
  const length = Math.hypot(to.x - from.x, to.y - from.y);
  const rotation = (((Math.atan2(to.y - from.y, to.x - from.x) * 180) / Math.PI) % 360 + 360) % 360;
  const zone: Zone = { x: (from.x + to.x) / 2 - length / 2, y: (from.y + to.y) / 2 - 1, w: length, h: 2 };
  const field = newField("line", { id, zones: [zone] });
  return { ...field, rotation, line: { thickness }, font: { ...field.font, color: "#000000" } };
}

describe("thin lines on paper", () => {
  it("prints all 52 zone outlines of the alignment test page of a template whose zones sit at y 15.2, 24.5, 34 and 41.6 mm", async () => {
    const template = sampleTemplate({
      id: "tq-e2e-thin-lines",
      name: "TQ E2E thin lines",
      fields: [
        newField("date_boxes", { id: "boxes", zones: [{ x: 120, y: 15.2, w: 47, h: 6 }] }),
        newField("payee", { id: "payee", zones: [{ x: 30, y: 24.5, w: 90, h: 7 }] }),
        newField("amount_number", { id: "figures", zones: [{ x: 130, y: 24.5, w: 38, h: 7 }] }),
        newField("amount_words", { id: "words", zones: [{ x: 30, y: 34, w: 110, h: 6 }, { x: 30, y: 41.6, w: 110, h: 6 }] }),
        newField("text", { id: "memo", zones: [{ x: 145, y: 41.6, w: 25, h: 6 }] }),
      ],
    });
    const snapshot = buildAlignmentTestPage(template, { fieldName: (field) => field.label.en, cm: "cm", title: "TQ E2E thin lines", instructions: "" });
    const sides = snapshot.fields
      .filter((field) => field.type === "line" && field.font.color === testPageColours.outline)
      .map((field): Segment => {
        const [zone] = field.zones;
        const turn = (field.rotation * Math.PI) / 180;
        const [dx, dy] = [(Math.cos(turn) * zone!.w) / 2, (Math.sin(turn) * zone!.w) / 2];
        const [cx, cy] = [zone!.x + zone!.w / 2, zone!.y + zone!.h / 2];
        const [a, b] = [onPage(cx - dx, cy - dy), onPage(cx + dx, cy + dy)];
        // Sides are straight across or down: a turn of 90° leaves a sine's rounding behind.
        return Math.abs(a.y - b.y) < 1e-9 ? { x1: a.x, y1: a.y, x2: b.x, y2: b.y } : Math.abs(a.x - b.x) < 1e-9 ? { x1: a.x, y1: a.y, x2: b.x, y2: b.y } : { x1: a.x, y1: a.y, x2: a.x, y2: b.y };
      });
    expect(sides).toHaveLength(52);
    const printed = await printJobs([{ snapshot, values: emptyChequeValues() }], { alignmentTest: true });
    const page = rasteriseGrey(printed, 1);
    const missing = sides.filter((side) => !readLine(page, side, 0.2).present).map((side) => `${side.x1.toFixed(2)},${side.y1.toFixed(2)}–${side.x2.toFixed(2)},${side.y2.toFixed(2)}`);
    console.log(`alignment page: ${52 - missing.length} of 52 outline sides on paper`);
    expect(missing).toEqual([]);
  });

  it("prints a 0.2 mm line at every 0.05 mm step over 2 mm, across and down, on paper and in the export, within 0.1 mm of its thickness", async () => {
    const steps = Array.from({ length: 41 }, (_, i) => i * 0.05);
    const across = steps.map((step, i) => ({ id: `across-${i}`, from: { x: 5 + i * 4, y: 20 + step }, to: { x: 8 + i * 4, y: 20 + step } }));
    const down = steps.map((step, i) => ({ id: `down-${i}`, from: { x: 5 + i * 4 + step, y: 40 }, to: { x: 5 + i * 4 + step, y: 44 } }));
    const lines = [...across, ...down];
    const template = sampleTemplate({ id: "tq-e2e-stepped-lines", name: "TQ E2E stepped lines", fields: lines.map((line) => lineField(line.id, line.from, line.to, 0.2)) });
    const jobs: ChequeJob[] = [{ snapshot: { templateId: template.id, name: template.name, widthMm: 175, heightMm: 80, fields: template.fields, schemaVersion: 6 }, values: emptyChequeValues() }];
    const printed = rasteriseGrey(await printJobs(jobs), 1);
    const exported = rasteriseGrey(await exportJobs(jobs, "stepped-lines"), 1);
    const report: string[] = [];
    const faults: string[] = [];
    for (const [what, page, place] of [
      ["paper", printed, (x: number, y: number) => onPage(x, y)],
      ["export", exported, (x: number, y: number) => ({ x, y })],
    ] as const) {
      const readings = lines.map((line) => {
        const [a, b] = [place(line.from.x, line.from.y), place(line.to.x, line.to.y)];
        return { id: line.id, ...readLine(page, { x1: a.x, y1: a.y, x2: b.x, y2: b.y }) };
      });
      const thick = readings.map((reading) => reading.thickness);
      report.push(`${what}: ${readings.filter((reading) => reading.present).length} of ${lines.length} lines present, thickness ${Math.min(...thick).toFixed(3)}–${Math.max(...thick).toFixed(3)} mm`);
      for (const reading of readings) {
        if (!reading.present || Math.abs(reading.thickness - 0.2) > 0.1) faults.push(`${what} ${reading.id}: ${reading.present ? "present" : "missing"}, ${reading.thickness.toFixed(3)} mm`);
      }
    }
    console.log(report.join("\n"));
    expect(faults).toEqual([]);
  });
});

describe("a part of many cheques", () => {
  it("reaches the queue as one job: 250 cheques in order, in documents of at most 100 pages", async () => {
    const payee = newField("payee", { id: "payee", zones: [{ x: 20, y: 20, w: 120, h: 8 }] });
    const snapshot = { templateId: "tq-e2e-long-part", name: "TQ E2E long part", widthMm: 175, heightMm: 80, fields: [payee], schemaVersion: 6 };
    const jobs: ChequeJob[] = Array.from({ length: 250 }, (_, i) => ({ snapshot, values: { ...emptyChequeValues(), payee: `TQ E2E payee ${i + 1}` } }));
    const before = new Set(work.cups.savedJobs());
    const printed = await printJobs(jobs);
    const added = work.cups.savedJobs().filter((name) => !before.has(name));
    expect(added).toHaveLength(1);
    expect(work.cups.jobDocuments(added[0]!).map((document) => pdfPages(document).pages)).toEqual([100, 100, 50]);
    expect(pdfPages(printed).pages).toBe(250);
    const payees = [...execFileSync("pdftotext", [printed, "-"], { encoding: "utf8" }).matchAll(/TQ E2E payee (\d+)/g)].map((m) => Number(m[1]));
    expect(payees).toEqual(jobs.map((_, i) => i + 1));
  });
});
