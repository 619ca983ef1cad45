import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { chequeOf, fieldOf } from "../cheque/testing/renders";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import type { PrintAdjustment } from "../data/repos/printAdjustments";
import { loadNodeFont } from "../pdf/testing/nodeFonts";
import { writeChequesPdf } from "../pdf/writeChequesPdf";
import type { LineOp } from "../render/types";
import { mapChequePoint, placeChequeOnPage } from "./placement";
import { cornerMarkBars, printSheet } from "./printSheets";
import { defaultPrinterProfile } from "./profiles";

const PX_PER_MM = 10;
const work = mkdtempSync(join(tmpdir(), "tallyquill-sheets-"));
afterAll(() => rmSync(work, { recursive: true, force: true }));

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Page 1 of the PDF at 10 px per mm: the box around the ink inside `within` (mm), or null. */
function inkBox(bytes: Uint8Array, within: Box = { left: 0, top: 0, right: 210, bottom: 297 }): Box | null {
  const file = join(work, `sheet-${Math.random()}`);
  writeFileSync(`${file}.pdf`, bytes);
  execFileSync("pdftoppm", ["-r", String(PX_PER_MM * 25.4), "-gray", "-singlefile", `${file}.pdf`, file]);
  const pgm = readFileSync(`${file}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.subarray(0, 64).toString("latin1"))!;
  const width = Number(header[1]);
  const pixels = pgm.subarray(header[0].length);
  let box: Box | null = null;
  for (let y = Math.round(within.top * PX_PER_MM); y < Math.round(within.bottom * PX_PER_MM); y += 1) {
    for (let x = Math.round(within.left * PX_PER_MM); x < Math.round(within.right * PX_PER_MM); x += 1) {
      if (pixels[y * width + x]! >= 128) continue;
      box = box
        ? { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x + 1), bottom: Math.max(box.bottom, y + 1) }
        : { left: x, top: y, right: x + 1, bottom: y + 1 };
    }
  }
  return box && { left: box.left / PX_PER_MM, top: box.top / PX_PER_MM, right: box.right / PX_PER_MM, bottom: box.bottom / PX_PER_MM };
}

const line = (x1: number, y1: number, x2: number, y2: number, thickness: number): LineOp => ({
  kind: "line",
  fieldId: "l",
  x1,
  y1,
  x2,
  y2,
  thickness,
  color: "#000000",
});

const deps = { loadFont: loadNodeFont, loadImage: async () => null };

/** Where a rectangle of the cheque lands on the page: the correction, then the placement. */
function expected(profile: PrinterProfile, adjustment: PrintAdjustment | null, w: number, h: number, rect: Box): Box {
  const placement = placeChequeOnPage(w, h, profile);
  const a = adjustment ?? { offsetXMm: 0, offsetYMm: 0, scaleX: 100, scaleY: 100 };
  const corners = [
    [rect.left, rect.top],
    [rect.right, rect.top],
    [rect.left, rect.bottom],
    [rect.right, rect.bottom],
  ].map(([x, y]) => mapChequePoint(placement, a.offsetXMm + (x! * a.scaleX) / 100, a.offsetYMm + (y! * a.scaleY) / 100));
  const xs = corners.map((p) => p.x);
  const ys = corners.map((p) => p.y);
  return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
}

function expectBox(actual: Box | null, wanted: Box, tolerance = 0.15): void {
  expect(actual).not.toBeNull();
  for (const side of ["left", "top", "right", "bottom"] as const) {
    expect(Math.abs(actual![side] - wanted[side]), `${side}: ${actual![side]} against ${wanted[side]}`).toBeLessThanOrEqual(tolerance);
  }
}

describe("printed sheets", () => {
  const office = (changes: Partial<PrinterProfile>): PrinterProfile => ({ ...defaultPrinterProfile("Office"), ...changes });

  it.each([
    ["the default profile", office({}), null],
    ["a quarter turn", office({ rotation: 90 }), null],
    ["three quarters turned, scaled from the bottom right and moved", office({ rotation: 270, scaleX: 103, scaleY: 97, registration: "bottom_right", offsetXMm: 2, offsetYMm: 4 }), null],
    ["upside down with a template's correction", office({ rotation: 180 }), { offsetXMm: 1.5, offsetYMm: -1, scaleX: 102, scaleY: 98 }],
  ] as const)("draw a cheque's filled corner where %s puts it, the rest of the cheque blank", async (_, profile, adjustment) => {
    // A 6 mm square at the cheque's top-left corner tells place, scale and turn apart.
    const square = line(0, 3, 6, 3, 6);
    const sheet = printSheet(placeChequeOnPage(175, 80, profile), adjustment, false);
    const bytes = await writeChequesPdf([chequeOf([fieldOf("l", [square])])], deps, {}, [sheet]);
    expectBox(inkBox(bytes), expected(profile, adjustment, 175, 80, { left: 0, top: 0, right: 6, bottom: 6 }));
  });

  it("cut the cheque at its own edges, moved with its correction, as the print page does", async () => {
    const profile = office({});
    const adjustment = { offsetXMm: 3, offsetYMm: 2, scaleX: 100, scaleY: 100 };
    // Past the right edge and above the top edge of a 175 × 80 mm cheque.
    const beyond = line(150, -5, 200, -5, 20);
    const sheet = printSheet(placeChequeOnPage(175, 80, profile), adjustment, false);
    const bytes = await writeChequesPdf([chequeOf([fieldOf("l", [beyond])])], deps, {}, [sheet]);
    expectBox(inkBox(bytes), expected(profile, adjustment, 175, 80, { left: 150, top: 0, right: 175, bottom: 5 }));
  });

  it("carry the alignment test's corner marks 3 mm inside the page, 6.3 mm long and 0.3 mm thick", async () => {
    expect(cornerMarkBars(210, 297).slice(0, 2)).toEqual([
      { x: 3, y: 3, w: 0.3, h: 6.3 },
      { x: 3, y: 3, w: 6.3, h: 0.3 },
    ]);
    const sheet = printSheet(placeChequeOnPage(175, 80, office({})), null, true);
    const bytes = await writeChequesPdf([chequeOf([])], deps, {}, [sheet]);
    const corners: [Box, Box][] = [
      [{ left: 0, top: 0, right: 15, bottom: 15 }, { left: 3, top: 3, right: 9.3, bottom: 9.3 }],
      [{ left: 195, top: 0, right: 210, bottom: 15 }, { left: 200.7, top: 3, right: 207, bottom: 9.3 }],
      [{ left: 0, top: 282, right: 15, bottom: 297 }, { left: 3, top: 287.7, right: 9.3, bottom: 294 }],
      [{ left: 195, top: 282, right: 210, bottom: 297 }, { left: 200.7, top: 287.7, right: 207, bottom: 294 }],
    ];
    for (const [within, mark] of corners) expectBox(inkBox(bytes, within), mark, 0.1);
    // An L, not a square: its inside is blank.
    expect(inkBox(bytes, { left: 3.5, top: 3.5, right: 9.3, bottom: 9.3 })).toBeNull();
  });

  it("leave a cheque-size page as it was when no sheet is given", async () => {
    const bytes = await writeChequesPdf([chequeOf([fieldOf("l", [line(0, 3, 6, 3, 6)])])], deps);
    // The cheque's own page: its corner is the page's.
    expectBox(inkBox(bytes, { left: 0, top: 0, right: 175, bottom: 80 }), { left: 0, top: 0, right: 6, bottom: 6 });
  });
});
