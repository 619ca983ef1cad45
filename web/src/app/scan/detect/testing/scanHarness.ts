/**
 * Synthetic scans of a blank cheque with their true corners, for tests and benchmarks (never
 * shipped). A cheque (175 × 82 mm unless asked otherwise) on textured paper (a wave pattern, a border rule 3 mm in, writing
 * lines, a bank name, an amount box and a dark code band at the bottom) is placed on a scanner lid,
 * a table or nothing by a projective map, 4 × 4 supersampled along its outline, with seeded noise.
 * The same class, seed and resolution always give the same pixels.
 */
import { mulberry32 } from "../random";
import type { Point, Quad } from "../types";
import { apply, invert, projectiveFromPoints, type Projective } from "./projective";

export const SCAN_CLASSES = [
  "white-lid",
  "dark-lid",
  "glass-corner",
  "cheque-alone",
  "frame-shadow",
  "low-contrast",
  "noisy",
  "photo",
  "one-bit-white",
  "one-bit-dark",
  "salt-pepper",
  "blank",
  // Kinds that real users made and that once fooled the detector (kept last so the seeds of the
  // kinds above stay as they were).
  "shadow-band",
  "dark-lid-near",
  "cheque-margin",
  "faint-paper",
] as const;
export type ScanClassName = (typeof SCAN_CLASSES)[number];

export interface ScanRequest {
  seed?: number;
  /** Resolution of flatbed classes (an A4 page); default 150. */
  dpi?: number;
  /** Photo size in pixels; default 2000 × 1500. */
  photoSize?: { width: number; height: number };
  /** Overrides the class's seeded tilt, in degrees (positive: top side runs down to the right). */
  tiltDeg?: number;
  /** The cheque's size; default 175 × 82 mm. Its print is the same design stretched to fit. */
  chequeMm?: { width: number; height: number };
  /** The flatbed page; default A4 portrait, 210 × 297 mm. */
  pageMm?: { width: number; height: number };
  /**
   * Where a floating class's cheque is centred on the page, in millimetres; by default a seeded
   * place at least 15 mm inside. Near the page's border the cheque touches it or is cut by it.
   */
  centreMm?: { x: number; y: number };
  /** Overrides the class's noise (the standard deviation in grey levels). */
  noise?: number;
  /** One-bit classes: the grey level below which a pixel turns black; by default a seeded level from 150 to 170. */
  cut?: number;
}

export interface SyntheticScan {
  kind: ScanClassName;
  pixels: Uint8ClampedArray<ArrayBuffer>;
  width: number;
  height: number;
  /** The cheque's true corners in picture pixels (top-left, top-right, bottom-right, bottom-left); none on a blank page. */
  corners: Quad | null;
  /** The true size of a pixel on the cheque (for a photo, its mean over the cheque). */
  mmPerPx: number;
  /** What the file would tell about its scale: the dpi for a scan, nothing for a photo. */
  fileMmPerPx: number | null;
}

/** The size the cheque's print is designed at, in millimetres. */
const DESIGN_MM = { width: 175, height: 82 } as const;
const A4_MM = { width: 210, height: 297 } as const;

interface Size {
  width: number;
  height: number;
}

type RGB = [number, number, number];

interface Scene {
  width: number;
  height: number;
  /** Cheque millimetres to picture pixels, or none for a page without a cheque. */
  map: Projective | null;
  cheque: Size;
  background(x: number, y: number): RGB;
  paper: PaperStyle;
  noise: number;
}

interface PaperStyle {
  base: RGB;
  /** Amplitude of the wave pattern in grey levels. */
  wave: number;
  /** How dark the print is: 1 full, lower for a faded cheque. */
  ink: number;
}

const mix = (a: RGB, b: RGB, t: number): RGB => [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];

/** A fixed pseudo-random 0 or 1 per cell: the glyphs of the printed blocks. */
const cellBit = (i: number, j: number, salt: number) => ((Math.imul(i * 73856093 ^ j * 19349663 ^ salt, 2654435761) >>> 13) & 3) !== 0;

/** Ink over paper at cheque coordinates (u, v) in millimetres: the colour of the print there, or none. */
function printAt(u: number, v: number): RGB | null {
  const W = DESIGN_MM.width;
  const H = DESIGN_MM.height;
  // Border rule 3 mm in, 0.35 mm wide.
  const rule = Math.min(Math.abs(u - 3), Math.abs(u - (W - 3)), Math.abs(v - 3), Math.abs(v - (H - 3)));
  if (rule < 0.175 && u > 2.8 && u < W - 2.8 && v > 2.8 && v < H - 2.8) return [70, 95, 140];
  // Bank name: a block of glyphs at the top left.
  if (u > 9 && u < 62 && v > 8 && v < 14) {
    const i = Math.floor((u - 9) / 1.9);
    if ((u - 9) % 1.9 < 1.4 && cellBit(i, 0, 11) && (v - 8) % 6 < 5) return [40, 55, 90];
  }
  // Writing lines for the payee, the amount in words and the date.
  for (const [line, from, to] of [
    [30, 22, 168],
    [41, 10, 122],
    [52, 10, 122],
    [16, 120, 166],
  ] as const) {
    if (Math.abs(v - line) < 0.13 && u > from && u < to) return [105, 110, 120];
  }
  // The amount box.
  if (u > 128 && u < 168 && v > 37 && v < 47 && (Math.min(Math.abs(u - 128), Math.abs(u - 168), Math.abs(v - 37), Math.abs(v - 47)) < 0.15)) {
    return [90, 100, 120];
  }
  // The code band at the bottom: dark glyphs 2 mm wide on a 3 mm pitch.
  if (v > 72 && v < 77 && u > 24 && u < 150) {
    const i = Math.floor((u - 24) / 3);
    const inGlyph = (u - 24) % 3 < 2;
    const row = Math.floor((v - 72) / 1.25);
    if (inGlyph && cellBit(i, row, 5)) return [25, 25, 28];
  }
  return null;
}

function paperAt(style: PaperStyle, cheque: Size, u: number, v: number): RGB {
  const wave = style.wave * Math.sin(2 * Math.PI * (u / 6.5 + 0.7 * Math.sin((2 * Math.PI * v) / 21)));
  const paper: RGB = [style.base[0] + wave, style.base[1] + wave, style.base[2] + wave * 0.6];
  const ink = printAt((u * DESIGN_MM.width) / cheque.width, (v * DESIGN_MM.height) / cheque.height);
  return ink ? mix(paper, ink, style.ink) : paper;
}

/** Distance in millimetres from (u, v) to the cheque's outline. */
function outlineDistance(cheque: Size, u: number, v: number): number {
  const W = cheque.width;
  const H = cheque.height;
  const dx = Math.max(-u, u - W, 0);
  const dy = Math.max(-v, v - H, 0);
  if (dx > 0 || dy > 0) return Math.hypot(dx, dy);
  return Math.min(u, W - u, v, H - v);
}

const chequeCorners = (cheque: Size): Point[] => [
  { x: 0, y: 0 },
  { x: cheque.width, y: 0 },
  { x: cheque.width, y: cheque.height },
  { x: 0, y: cheque.height },
];

function render(scene: Scene, random: () => number): Uint8ClampedArray<ArrayBuffer> {
  const { width: w, height: h, map, cheque } = scene;
  const out = new Uint8ClampedArray(w * h * 4);
  const inverse = map ? invert(map) : null;
  // The largest size of a picture pixel on the cheque, from its corners: pixels closer than
  // 1.5 of these to the outline are supersampled.
  let mmPerPxMax = 0;
  if (inverse && map) {
    for (const c of chequeCorners(cheque)) {
      const p = apply(map, c.x, c.y);
      const q = apply(inverse, p.x + 1, p.y);
      const s = apply(inverse, p.x, p.y + 1);
      mmPerPxMax = Math.max(mmPerPxMax, Math.hypot(q.x - c.x, q.y - c.y), Math.hypot(s.x - c.x, s.y - c.y));
    }
  }
  const sample = (x: number, y: number): RGB => {
    if (!inverse) return scene.background(x, y);
    const c = apply(inverse, x, y);
    const inside = c.x >= 0 && c.x <= cheque.width && c.y >= 0 && c.y <= cheque.height;
    return inside ? paperAt(scene.paper, cheque, c.x, c.y) : scene.background(x, y);
  };
  // Gaussian noise from a table, indexed by the seeded generator.
  const table = new Float32Array(65536);
  for (let i = 0; i < table.length; i += 2) {
    const r = Math.sqrt(-2 * Math.log(1 - random()));
    const a = 2 * Math.PI * random();
    table[i] = r * Math.cos(a);
    table[i + 1] = r * Math.sin(a);
  }
  // Pixels more than two pixels outside the cheque's bounding box show only the background.
  const bounds = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
  if (map) {
    for (const c of chequeCorners(cheque)) {
      const p = apply(map, c.x, c.y);
      bounds.x0 = Math.min(bounds.x0, p.x - 2);
      bounds.y0 = Math.min(bounds.y0, p.y - 2);
      bounds.x1 = Math.max(bounds.x1, p.x + 2);
      bounds.y1 = Math.max(bounds.y1, p.y + 2);
    }
  }
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      let colour: RGB;
      const near = x >= bounds.x0 && x <= bounds.x1 && y >= bounds.y0 && y <= bounds.y1;
      const centre = inverse && near ? apply(inverse, x + 0.5, y + 0.5) : null;
      if (centre && outlineDistance(cheque, centre.x, centre.y) < 1.5 * mmPerPxMax) {
        colour = [0, 0, 0];
        for (let j = 0; j < 4; j++) {
          for (let i = 0; i < 4; i++) {
            const s = sample(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
            colour[0] += s[0] / 16;
            colour[1] += s[1] / 16;
            colour[2] += s[2] / 16;
          }
        }
      } else {
        colour = near ? sample(x + 0.5, y + 0.5) : scene.background(x + 0.5, y + 0.5);
      }
      const n = scene.noise * (table[(random() * 65536) | 0] as number);
      const p = (y * w + x) * 4;
      out[p] = colour[0] + n;
      out[p + 1] = colour[1] + n;
      out[p + 2] = colour[2] + n;
      out[p + 3] = 255;
    }
  }
  return out;
}

const uniform = (random: () => number, lo: number, hi: number) => lo + (hi - lo) * random();

/** The cheque's corners on a flatbed page: centred at (cx, cy) mm, turned by the tilt. */
function placedCorners(cheque: Size, pxPerMm: number, cx: number, cy: number, tiltDeg: number): Quad {
  const a = (tiltDeg * Math.PI) / 180;
  const corner = (u: number, v: number): Point => {
    const du = u - cheque.width / 2;
    const dv = v - cheque.height / 2;
    return { x: (cx + du * Math.cos(a) - dv * Math.sin(a)) * pxPerMm, y: (cy + du * Math.sin(a) + dv * Math.cos(a)) * pxPerMm };
  };
  return [corner(0, 0), corner(cheque.width, 0), corner(cheque.width, cheque.height), corner(0, cheque.height)];
}

/** A centre that keeps the turned cheque at least 15 mm inside the page. */
function floatingCentre(random: () => number, cheque: Size, page: Size, tiltDeg: number): Point {
  const a = Math.abs((tiltDeg * Math.PI) / 180);
  const halfW = (cheque.width * Math.cos(a) + cheque.height * Math.sin(a)) / 2 + 15;
  const halfH = (cheque.width * Math.sin(a) + cheque.height * Math.cos(a)) / 2 + 15;
  if (halfW > page.width / 2 || halfH > page.height / 2) throw new Error("makeScan: the cheque does not fit on the page");
  return { x: uniform(random, halfW, page.width - halfW), y: uniform(random, halfH, page.height - halfH) };
}

const flat = (colour: RGB) => () => colour;
const WHITE_LID: RGB = [247, 247, 245];
const DARK_LID: RGB = [28, 28, 31];
/** A tinted security paper whose wave pattern is plainly visible, as on most cheques. */
const PAPER: PaperStyle = { base: [221, 228, 236], wave: 9, ink: 1 };

/** A flatbed class's lid, paper and noise. */
function flatbedLook(kind: ScanClassName, pxPerMm: number): Pick<Scene, "background" | "paper" | "noise"> {
  switch (kind) {
    case "dark-lid":
    case "one-bit-dark":
      return { background: flat(DARK_LID), paper: PAPER, noise: 1.5 };
    case "low-contrast":
      return { background: flat([244, 244, 243]), paper: { base: [236, 237, 239], wave: 1.5, ink: 0.45 }, noise: 1.2 };
    case "noisy":
      return { background: flat(WHITE_LID), paper: PAPER, noise: 9 };
    case "faint-paper":
      // Plain white paper on a white lid: a step of a few grey levels is all its edge shows.
      return { background: flat([246, 246, 245]), paper: { base: [243, 243.5, 243.5], wave: 1, ink: 0.5 }, noise: 2 };
    case "frame-shadow": {
      // The scanner's grey frame along the top and left, and the lid's shadow fading out beside it.
      const frameTop = 4 * pxPerMm;
      const frameLeft = 3 * pxPerMm;
      const shadow = 2.5 * pxPerMm;
      const frame: RGB = [72, 72, 76];
      return {
        background: (x, y) => {
          if (y < frameTop || x < frameLeft) return frame;
          const d = Math.min(y - frameTop, x - frameLeft);
          return mix([185, 185, 183], WHITE_LID, Math.min(1, d / shadow));
        },
        paper: PAPER,
        noise: 1.5,
      };
    }
    default:
      return { background: flat(WHITE_LID), paper: PAPER, noise: 1.5 };
  }
}

const TILT_RANGE: Partial<Record<ScanClassName, number>> = {
  "white-lid": 3,
  "dark-lid": 2,
  "frame-shadow": 1.5,
  "low-contrast": 2,
  noisy: 2,
  "one-bit-white": 1,
  "one-bit-dark": 1,
  "salt-pepper": 2,
  "faint-paper": 2,
};

/** Black where the grey is below the cut, white elsewhere: a scanner's black-and-white mode. */
function toOneBit(pixels: Uint8ClampedArray, cut = 150): void {
  for (let p = 0; p < pixels.length; p += 4) {
    const grey = 0.299 * (pixels[p] as number) + 0.587 * (pixels[p + 1] as number) + 0.114 * (pixels[p + 2] as number);
    const v = grey < cut ? 0 : 255;
    pixels[p] = v;
    pixels[p + 1] = v;
    pixels[p + 2] = v;
  }
}

/** Isolated black and white specks on a share of the pixels. */
function sprinkle(pixels: Uint8ClampedArray, random: () => number, share: number): void {
  const count = Math.round((pixels.length / 4) * share);
  for (let k = 0; k < count; k++) {
    const p = Math.floor(random() * (pixels.length / 4)) * 4;
    const v = random() < 0.5 ? 0 : 255;
    pixels[p] = v;
    pixels[p + 1] = v;
    pixels[p + 2] = v;
  }
}

function photo(random: () => number, size: Size, cheque: Size, tiltDeg: number | undefined): Omit<SyntheticScan, "kind"> {
  const { width: w, height: h } = size;
  // A cheque photographed from above and a little aside: its far side shorter, every corner moved a bit.
  const jitter = () => uniform(random, -0.025, 0.025);
  const a = ((tiltDeg ?? uniform(random, -4, 4)) * Math.PI) / 180;
  const base: Point[] = [
    { x: 0.14 + jitter(), y: 0.22 + jitter() },
    { x: 0.86 + jitter(), y: 0.2 + jitter() },
    { x: 0.9 + jitter(), y: 0.8 + jitter() },
    { x: 0.1 + jitter(), y: 0.78 + jitter() },
  ];
  const corners = base.map(({ x, y }) => {
    const dx = (x - 0.5) * w;
    const dy = (y - 0.5) * h;
    return { x: w / 2 + dx * Math.cos(a) - dy * Math.sin(a), y: h / 2 + dx * Math.sin(a) + dy * Math.cos(a) };
  }) as Quad;
  const map = projectiveFromPoints(chequeCorners(cheque), corners);
  const table = (x: number, y: number): RGB => {
    // A dark desk with a faint wood grain, the light falling off toward one corner.
    const grain = 4 * Math.sin(y / 9 + 3 * Math.sin(x / 140)) + 2 * Math.sin(y / 2.7 + x / 400);
    const light = 1 - 0.12 * Math.hypot(x / w - 0.2, y / h - 0.1);
    return [(96 + grain) * light, (70 + grain * 0.8) * light, (50 + grain * 0.5) * light];
  };
  const pixels = render({ width: w, height: h, map, cheque, background: table, paper: PAPER, noise: 2.5 }, random);
  const side = (p: Point, q: Point) => Math.hypot(q.x - p.x, q.y - p.y);
  const [tl, tr, br, bl] = corners;
  const mmPerPx = ((2 * cheque.width) / (side(tl, tr) + side(bl, br)) + (2 * cheque.height) / (side(tl, bl) + side(tr, br))) / 2;
  return { pixels, width: w, height: h, corners, mmPerPx, fileMmPerPx: null };
}

const SIDES = ["top", "right", "bottom", "left"] as const;
type Side = (typeof SIDES)[number];

/** Half the width and height of the box around a cheque turned by the tilt. */
function turnedHalves(cheque: Size, tiltDeg: number): Size {
  const a = Math.abs((tiltDeg * Math.PI) / 180);
  return { width: (cheque.width * Math.cos(a) + cheque.height * Math.sin(a)) / 2, height: (cheque.width * Math.sin(a) + cheque.height * Math.cos(a)) / 2 };
}

/**
 * A centre that puts the turned cheque's nearest corner `gapMm` from the page's border on `side`;
 * along that border it lies free (at least 15 mm in) or, when `touchChance` draws so, against one end.
 */
function centreNear(random: () => number, cheque: Size, page: Size, tiltDeg: number, side: Side, gapMm: number, touchChance: number): Point {
  const half = turnedHalves(cheque, tiltDeg);
  const across = (length: number, halfSize: number) => {
    const pick = random();
    if (pick < touchChance / 2) return halfSize;
    if (pick < touchChance) return length - halfSize;
    return uniform(random, Math.min(halfSize + 15, length / 2), Math.max(length - halfSize - 15, length / 2));
  };
  switch (side) {
    case "top":
      return { x: across(page.width, half.width), y: gapMm + half.height };
    case "bottom":
      return { x: across(page.width, half.width), y: page.height - gapMm - half.height };
    case "left":
      return { x: gapMm + half.width, y: across(page.height, half.height) };
    case "right":
      return { x: page.width - gapMm - half.width, y: across(page.height, half.height) };
  }
}

/**
 * A dark band along one border of the scan (a lid's frame shadow: darkest at the border, fading
 * over its inner part) with the cheque lying just inside it, its paper's edge plainly visible.
 */
function shadowBandScan(random: () => number, cheque: Size, page: Size, pxPerMm: number, tilt: number | undefined): Pick<Scene, "background" | "noise"> & { corners: Quad } {
  const side: Side = random() < 0.6 ? "top" : "left";
  const bandMm = uniform(random, 3.5, 8);
  const dark = uniform(random, 60, 105);
  const gapMm = uniform(random, 0.8, 3);
  const tiltDeg = tilt ?? uniform(random, -1.5, 1.5);
  const noise = uniform(random, 1, 3);
  const phase = uniform(random, 0, 2 * Math.PI);
  // The band's darkness and depth wander along the border, as a real lid's shadow does.
  const centre = centreNear(random, cheque, page, tiltDeg, side, bandMm + 0.8 + gapMm, 0);
  const background = (x: number, y: number): RGB => {
    const d = (side === "top" ? y : x) / pxPerMm;
    const t = (side === "top" ? x : y) / pxPerMm;
    const depth = bandMm + 0.8 * Math.sin(t / 14 + phase);
    const level = dark + 22 * Math.sin(t / 9 + 2 * phase);
    const shade: RGB = [level, level, level + 2];
    if (d < 0.6 * depth) return shade;
    if (d < depth) return mix(shade, WHITE_LID, (d - 0.6 * depth) / (0.4 * depth));
    return WHITE_LID;
  };
  return { background, noise, corners: placedCorners(cheque, pxPerMm, centre.x, centre.y, tiltDeg) };
}

/** A synthetic picture of the given class; the seed decides tilt, position and noise. */
export function makeScan(kind: ScanClassName, request: ScanRequest = {}): SyntheticScan {
  const random = mulberry32(0x5ca9 ^ Math.imul(request.seed ?? 1, 2654435761) ^ SCAN_CLASSES.indexOf(kind));
  const cheque = request.chequeMm ?? DESIGN_MM;
  const page = request.pageMm ?? A4_MM;
  if (kind === "photo") return { kind, ...photo(random, request.photoSize ?? { width: 2000, height: 1500 }, cheque, request.tiltDeg) };

  const dpi = request.dpi ?? 150;
  const pxPerMm = dpi / 25.4;
  const mmPerPx = 25.4 / dpi;
  if (kind === "cheque-alone") {
    const width = Math.round(cheque.width * pxPerMm);
    const height = Math.round(cheque.height * pxPerMm);
    const corners: Quad = [
      { x: 0, y: 0 },
      { x: width, y: 0 },
      { x: width, y: height },
      { x: 0, y: height },
    ];
    const map = projectiveFromPoints(chequeCorners(cheque), corners);
    const pixels = render({ width, height, map, cheque, background: flat(WHITE_LID), paper: PAPER, noise: 1.5 }, random);
    return { kind, pixels, width, height, corners, mmPerPx, fileMmPerPx: mmPerPx };
  }

  if (kind === "cheque-margin") {
    // The cheque alone on the glass, the scan cropped to it with a narrow and uneven margin of lid.
    const tilt = request.tiltDeg ?? uniform(random, -1.5, 1.5);
    const half = turnedHalves(cheque, tilt);
    const [top, right, bottom, left] = SIDES.map(() => uniform(random, 0.3, 8));
    const margined = { width: 2 * half.width + (left as number) + (right as number), height: 2 * half.height + (top as number) + (bottom as number) };
    const corners = placedCorners(cheque, pxPerMm, (left as number) + half.width, (top as number) + half.height, tilt);
    const width = Math.round(margined.width * pxPerMm);
    const height = Math.round(margined.height * pxPerMm);
    const map = projectiveFromPoints(chequeCorners(cheque), corners);
    const noise = request.noise ?? uniform(random, 1, 3);
    const pixels = render({ width, height, map, cheque, background: flat(WHITE_LID), paper: PAPER, noise }, random);
    return { kind, pixels, width, height, corners, mmPerPx, fileMmPerPx: mmPerPx };
  }

  const width = Math.round(page.width * pxPerMm);
  const height = Math.round(page.height * pxPerMm);
  if (kind === "shadow-band") {
    const { background, noise, corners } = shadowBandScan(random, cheque, page, pxPerMm, request.tiltDeg);
    const map = projectiveFromPoints(chequeCorners(cheque), corners);
    const pixels = render({ width, height, map, cheque, background, paper: PAPER, noise: request.noise ?? noise }, random);
    return { kind, pixels, width, height, corners, mmPerPx, fileMmPerPx: mmPerPx };
  }
  if (kind === "dark-lid-near") {
    // A few millimetres from one border of a dark lid, sometimes against the next border too.
    const side = SIDES[Math.floor(random() * 4)] as Side;
    const gapMm = uniform(random, 1, 6);
    const tilt = request.tiltDeg ?? uniform(random, -2, 2);
    const noise = request.noise ?? uniform(random, 0.5, 4);
    const centre = request.centreMm ?? centreNear(random, cheque, page, tilt, side, gapMm, 0.4);
    const corners = placedCorners(cheque, pxPerMm, centre.x, centre.y, tilt);
    const map = projectiveFromPoints(chequeCorners(cheque), corners);
    const pixels = render({ width, height, map, cheque, background: flat(DARK_LID), paper: PAPER, noise }, random);
    return { kind, pixels, width, height, corners, mmPerPx, fileMmPerPx: mmPerPx };
  }
  const look = flatbedLook(kind, pxPerMm);
  if (request.noise !== undefined) look.noise = request.noise;
  let corners: Quad | null;
  if (kind === "blank") corners = null;
  else if (kind === "glass-corner") {
    // Pushed into the glass's lower left corner: square to the page, two sides on its border.
    corners = placedCorners(cheque, pxPerMm, cheque.width / 2, page.height - cheque.height / 2, 0);
  } else {
    const range = TILT_RANGE[kind] ?? 0;
    const tilt = request.tiltDeg ?? uniform(random, -range, range);
    const centre = request.centreMm ?? floatingCentre(random, cheque, page, tilt);
    corners = placedCorners(cheque, pxPerMm, centre.x, centre.y, tilt);
  }
  const map = corners ? projectiveFromPoints(chequeCorners(cheque), corners) : null;
  const pixels = render({ width, height, map, cheque, ...look }, random);
  // Drawn last, so that the cut leaves the placement and the noise of every seed as they were.
  if (kind === "one-bit-white" || kind === "one-bit-dark") toOneBit(pixels, request.cut ?? uniform(random, 150, 170));
  if (kind === "salt-pepper") sprinkle(pixels, random, 0.004);
  return { kind, pixels, width, height, corners, mmPerPx, fileMmPerPx: mmPerPx };
}

/** The picture as detection takes it. */
export const asPicture = (scan: SyntheticScan) => ({ width: scan.width, height: scan.height, data: scan.pixels });

/** The scale a caller would pass: the file's, when it tells one. */
export const scanOptions = (scan: SyntheticScan) => (scan.fileMmPerPx === null ? {} : { mmPerPx: scan.fileMmPerPx });

/** The largest distance between a found corner and the true one, in millimetres. */
export function cornerErrorMm(scan: SyntheticScan, quad: readonly Point[]): number {
  if (!scan.corners) return Number.NaN;
  let worst = 0;
  scan.corners.forEach((c, k) => {
    const q = quad[k] as Point;
    worst = Math.max(worst, Math.hypot(q.x - c.x, q.y - c.y));
  });
  return worst * scan.mmPerPx;
}

/** FNV-1a over the pixels: tells whether two runs made the very same picture. */
export function pixelChecksum(pixels: Uint8Array | Uint8ClampedArray): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < pixels.length; i++) hash = Math.imul(hash ^ (pixels[i] as number), 0x01000193);
  return (hash >>> 0).toString(16).padStart(8, "0");
}
