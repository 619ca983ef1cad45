/**
 * The alignment test page: an ordinary snapshot of line and fixed-text fields, so the normal
 * render and print path draws it exactly as it would draw a cheque. Millimetres from the cheque's
 * top-left corner; angles degrees clockwise (y points down).
 */
import type { ChequeSnapshot } from "../../app/model/cheque";
import { newField } from "../../app/model/fields";
import { TEMPLATE_SCHEMA_VERSION, type Field, type Template, type Zone } from "../../app/model/template";

export const testPageColours = Object.freeze({ outline: "#1f3a93", black: "#000000" });

/** Line widths in mm. */
export const testPageLines = Object.freeze({ thin: 0.2, standard: 0.25, corner: 0.4, minorTick: 0.12 });

export interface TestPageTexts {
  fieldName(field: Field, zoneIndex: number): string;
  cm: string;
  title: string;
  instructions: string;
}

/** The border sits this far inside the sheet's edges, so half a thin line never falls off it. */
const BORDER_INSET_MM = 0.125;
const RULER_ACROSS_MM = 100;
const RULER_DOWN_MM = 50;
/** The down ruler needs this much height to fit beside the title and the across ruler. */
const RULER_DOWN_MIN_HEIGHT_MM = 70;
const LINE_ZONE_HEIGHT_MM = 2;
/** How far ruler ticks reach from their line (the tenth ones). */
const TICK_REACH_MM = 2.5;
/** A field's name keeps this far from the sheet's edges, from the down ruler's ticks and from a turned outline. */
const LABEL_CLEARANCE_MM = 0.5;
const TURNED_LABEL_GAP_MM = 0.8;
const NAME_SIZE_PT = 5.5;
const MIN_LINE_LENGTH_MM = 0.1;

interface Point {
  x: number;
  y: number;
}

type LabelAlign = "left" | "center" | "right";

const ARABIC_CHAR = /[\u0600-\u06FF]/;

/** Builds the fields of one page; ids come from one counter that only grows. */
class PageBuilder {
  readonly fields: Field[] = [];
  private counter = 0;

  private nextId(kind: "line" | "label"): string {
    this.counter += 1;
    return `align-${kind}-${this.counter}`;
  }

  line(from: Point, to: Point, colour: string, thickness: number): void {
    const dx = to.x - from.x;
    const dy = to.y - from.y;
    const length = Math.max(MIN_LINE_LENGTH_MM, Math.hypot(dx, dy));
    const degrees = (Math.atan2(dy, dx) * 180) / Math.PI;
    const rotation = ((degrees % 360) + 360) % 360;
    const middle = { x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 };
    const zone: Zone = { x: middle.x - length / 2, y: middle.y - LINE_ZONE_HEIGHT_MM / 2, w: length, h: LINE_ZONE_HEIGHT_MM };
    const field = newField("line", { id: this.nextId("line"), zones: [zone] });
    this.fields.push({ ...field, rotation, line: { thickness }, font: { ...field.font, color: colour } });
  }

  label(text: string, zone: Zone, sizePt: number, colour: string, align: LabelAlign): void {
    const lang = ARABIC_CHAR.test(text) ? "ar" : "en";
    const field = newField("fixed_text", { id: this.nextId("label"), lang, zones: [zone] });
    this.fields.push({
      ...field,
      dir: "auto",
      digits: "typed",
      align,
      source: { kind: "fixed", value: text },
      font: { ...field.font, sizePt, color: colour },
      fit: { minSizePt: Math.min(4, sizePt), shrink: true, condenseTo: 0.7, wrapZones: false, stack: false },
    });
  }
}

/** The corners of a zone turned by `degrees` about (cx, cy), in drawing order. */
function turnedCorners(zone: Zone, degrees: number, cx: number, cy: number): Point[] {
  const angle = (degrees * Math.PI) / 180;
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  const corners: Point[] = [
    { x: zone.x, y: zone.y },
    { x: zone.x + zone.w, y: zone.y },
    { x: zone.x + zone.w, y: zone.y + zone.h },
    { x: zone.x, y: zone.y + zone.h },
  ];
  if (degrees % 360 === 0) return corners;
  return corners.map(({ x, y }) => ({ x: cx + (x - cx) * cos - (y - cy) * sin, y: cy + (x - cx) * sin + (y - cy) * cos }));
}

function outline(page: PageBuilder, zone: Zone, degrees: number, cx: number, cy: number): void {
  const corners = turnedCorners(zone, degrees, cx, cy);
  corners.forEach((corner, index) => {
    page.line(corner, corners[(index + 1) % corners.length]!, testPageColours.outline, testPageLines.thin);
  });
}

/** One box per day, month and year character of the format; separators take a position but no box. */
export function dateBoxOutlines(zone: Zone, boxes: { boxW: number; gap: number; format: string }): Zone[] {
  const out: Zone[] = [];
  Array.from(boxes.format).forEach((char, index) => {
    if (char === "D" || char === "M" || char === "Y") {
      out.push({ x: zone.x + index * (boxes.boxW + boxes.gap), y: zone.y, w: boxes.boxW, h: zone.h });
    }
  });
  return out;
}

interface Box {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

const boxOf = (points: readonly Point[]): Box => ({
  minX: Math.min(...points.map((p) => p.x)),
  minY: Math.min(...points.map((p) => p.y)),
  maxX: Math.max(...points.map((p) => p.x)),
  maxY: Math.max(...points.map((p) => p.y)),
});

/**
 * Where the name of one field zone is written, upright. An upright zone has it inside its top-left
 * corner. A turned zone's own corner may lie anywhere, even off the sheet (a crossing near the
 * sheet's left edge has its unturned corner left of it): its name stands beside the turned outline
 * instead, at the height of its middle, after it or, without room there, before it. Every name
 * then stays on the sheet and clear of the down ruler's ticks.
 */
function nameZone(
  zone: Zone,
  outlineCorners: readonly Point[],
  turned: boolean,
  sheet: { w: number; h: number },
): { zone: Zone; align: LabelAlign } {
  const w = Math.max(4, zone.w - 0.8);
  const h = Math.min(3, Math.max(1.8, zone.h * 0.45));
  let x = zone.x + 0.4;
  let y = zone.y + 0.3;
  let align: LabelAlign = "left";
  if (turned) {
    const box = boxOf(outlineCorners);
    y = (box.minY + box.maxY) / 2 - h / 2;
    x = box.maxX + TURNED_LABEL_GAP_MM;
    if (x + w > sheet.w - LABEL_CLEARANCE_MM && box.minX - TURNED_LABEL_GAP_MM - w >= LABEL_CLEARANCE_MM) {
      x = box.minX - TURNED_LABEL_GAP_MM - w;
      align = "right";
    }
  }
  y = Math.min(Math.max(y, LABEL_CLEARANCE_MM), sheet.h - LABEL_CLEARANCE_MM - h);
  const down = downRulerPosition(sheet.h);
  const besideRuler = down !== null && y < down.y + RULER_DOWN_MM + LABEL_CLEARANCE_MM && y + h > down.y - LABEL_CLEARANCE_MM;
  const left = besideRuler ? down.x + TICK_REACH_MM + LABEL_CLEARANCE_MM : LABEL_CLEARANCE_MM;
  x = Math.max(x, left);
  const room = sheet.w - LABEL_CLEARANCE_MM - x;
  return { zone: { x, y, w: Math.max(Math.min(w, room), 0.1), h }, align };
}

function tickLength(mm: number): { length: number; thickness: number } {
  if (mm % 10 === 0) return { length: 2.5, thickness: testPageLines.standard };
  if (mm % 5 === 0) return { length: 1.6, thickness: testPageLines.minorTick };
  return { length: 0.9, thickness: testPageLines.minorTick };
}

/** Where the across ruler starts and the line it stands on. */
export function acrossRulerPosition(widthMm: number, heightMm: number): { x: number; y: number } {
  return { x: Math.max(2, (widthMm - RULER_ACROSS_MM) / 2), y: heightMm - 6 };
}

/** Where the down ruler starts, or null on a sheet too low for it. */
export function downRulerPosition(heightMm: number): { x: number; y: number } | null {
  return heightMm >= RULER_DOWN_MIN_HEIGHT_MM ? { x: 3, y: (heightMm - RULER_DOWN_MM) / 2 } : null;
}

export function buildAlignmentTestPage(template: Template, texts: TestPageTexts): ChequeSnapshot {
  const w = template.widthMm;
  const h = template.heightMm;
  const a = BORDER_INSET_MM;
  const { black, outline: blue } = testPageColours;
  const page = new PageBuilder();

  page.line({ x: a, y: a }, { x: w - a, y: a }, black, testPageLines.thin);
  page.line({ x: w - a, y: a }, { x: w - a, y: h - a }, black, testPageLines.thin);
  page.line({ x: a, y: h - a }, { x: w - a, y: h - a }, black, testPageLines.thin);
  page.line({ x: a, y: a }, { x: a, y: h - a }, black, testPageLines.thin);

  const corners: [Point, number, number][] = [
    [{ x: a, y: a }, 1, 1],
    [{ x: w - a, y: a }, -1, 1],
    [{ x: a, y: h - a }, 1, -1],
    [{ x: w - a, y: h - a }, -1, -1],
  ];
  for (const [corner, dx, dy] of corners) {
    page.line(corner, { x: corner.x + 8 * dx, y: corner.y }, black, testPageLines.corner);
    page.line(corner, { x: corner.x, y: corner.y + 8 * dy }, black, testPageLines.corner);
    const centre = { x: corner.x + 5 * dx, y: corner.y + 5 * dy };
    page.line({ x: centre.x - 2.5, y: centre.y }, { x: centre.x + 2.5, y: centre.y }, black, testPageLines.thin);
    page.line({ x: centre.x, y: centre.y - 2.5 }, { x: centre.x, y: centre.y + 2.5 }, black, testPageLines.thin);
  }

  for (const field of template.fields) {
    if (field.hidden) continue;
    const first = field.zones[0];
    if (!first) continue;
    const cx = first.x + first.w / 2;
    const cy = first.y + first.h / 2;
    field.zones.forEach((zone, zoneIndex) => {
      const boxes = zoneIndex === 0 && field.type === "date_boxes" && field.boxes ? dateBoxOutlines(zone, field.boxes) : [zone];
      for (const box of boxes) outline(page, box, field.rotation, cx, cy);
      const name = nameZone(zone, turnedCorners(zone, field.rotation, cx, cy), field.rotation % 360 !== 0, { w, h });
      page.label(texts.fieldName(field, zoneIndex), name.zone, NAME_SIZE_PT, blue, name.align);
    });
  }

  const across = acrossRulerPosition(w, h);
  const o = across.x;
  const s = across.y;
  page.line({ x: o, y: s }, { x: o + RULER_ACROSS_MM, y: s }, black, testPageLines.standard);
  for (let mm = 0; mm <= RULER_ACROSS_MM; mm += 1) {
    const tick = tickLength(mm);
    page.line({ x: o + mm, y: s }, { x: o + mm, y: s - tick.length }, black, tick.thickness);
    if (mm % 10 === 0) page.label(String(mm / 10), { x: o + mm - 2, y: s + 0.4, w: 4, h: 2.4 }, 5, black, "center");
  }
  page.label(texts.cm, { x: o + RULER_ACROSS_MM + 1, y: s - 1.4, w: 8, h: 2.6 }, 5, black, "left");

  const down = downRulerPosition(h);
  if (down) {
    page.line({ x: down.x, y: down.y }, { x: down.x, y: down.y + RULER_DOWN_MM }, black, testPageLines.standard);
    for (let mm = 0; mm <= RULER_DOWN_MM; mm += 1) {
      const tick = tickLength(mm);
      page.line({ x: down.x, y: down.y + mm }, { x: down.x + tick.length, y: down.y + mm }, black, tick.thickness);
    }
  }

  const textWidth = Math.max(10, w - 24);
  page.label(texts.title, { x: 12, y: 1.2, w: textWidth, h: 3 }, 6, black, "center");
  page.label(texts.instructions, { x: 12, y: s - 6.2, w: textWidth, h: 2.8 }, 5.5, black, "center");

  return {
    templateId: template.id,
    name: texts.title,
    widthMm: w,
    heightMm: h,
    fields: page.fields,
    schemaVersion: TEMPLATE_SCHEMA_VERSION,
  };
}
