// What reaches the paper: the page's print container printed by the real program to a private CUPS
// queue "Q" (scripts/test-cups), each saved job rasterised at 10 px per mm and measured. The test
// cheques are drawn with edge lines and a filled 6 mm square at their top-left corner, so their
// place, size and turn on the sheet can be read off the pixels.
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { defaultPrinterProfile } from "@/app/print/profiles";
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
  session = await launchDesktop({ env: work.cups.env });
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
