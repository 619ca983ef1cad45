/**
 * The plain data that cheque detection passes between its stages. Every stage is a pure function
 * of these values, so detection runs the same in a worker and on the page.
 */

export interface Point {
  x: number;
  y: number;
}

/** Corners in the order top-left, top-right, bottom-right, bottom-left. */
export type Quad = [Point, Point, Point, Point];

export const CORNER_IDS = ["tl", "tr", "br", "bl"] as const;

/** RGBA pixels, 8 bits a channel, rows top to bottom. */
export interface Picture {
  width: number;
  height: number;
  data: Uint8Array | Uint8ClampedArray;
}

/** Grey levels 0 (black) to 255 (white), one single-precision value a pixel. */
export interface WorkImage {
  width: number;
  height: number;
  data: Float32Array;
}

export interface DetectOptions {
  /** Millimetres per picture pixel, when the file tells it. */
  mmPerPx?: number | null;
}

export interface Segment {
  a: Point;
  b: Point;
}

export type ReasonCode =
  | "not-found"
  | "implausible-shape"
  | "unusual-shape"
  | "corner-outside"
  | "whole-picture"
  | "cut-by-border"
  | `weak-${SideName}`
  | `outer-${SideName}`
  | `faint-${SideName}`
  | `near-${SideName}`
  | "extended"
  | "ambiguous"
  | "print-guess"
  | "one-bit";

export interface DetectionResult {
  quad: Quad;
  confidence: number;
  method: string;
  /** Positive when the cheque's top side runs down to the right. */
  angleDeg: number;
  unsure: boolean;
  reasons: ReasonCode[];
  /** Corner indices (0 top-left … 3 bottom-left) the user should check. */
  doubtful: number[];
  edges: Segment[];
  corners: Point[];
}

export interface ScanClass {
  /** Nearly every pixel black or white. */
  binary: boolean;
  /** Stored as pure black and white. */
  oneBit: boolean;
  /** Speckled with isolated black or white pixels. */
  saltPepper: boolean;
}

/** Integer work pixels, end exclusive. */
export interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export interface LineFit {
  slope: number;
  intercept: number;
  inliers: boolean[];
  inlierCount: number;
  rms: number;
}

export type SideName = "top" | "right" | "bottom" | "left";
export const SIDE_NAMES: readonly SideName[] = ["top", "right", "bottom", "left"];

export type SideKind = "page" | "edge" | "coarse" | "extent";

/** What scanning one side of the foreground box found. */
export interface SideScan {
  side: SideName;
  kind: SideKind;
  touching: boolean;
  /** Inner scan lines: position along the side (pixel centre) and the picture coordinate of the first crossing. */
  ts: number[];
  vs: number[];
  lines: number;
  fit: LineFit | null;
  brightTs: number[];
  brightVs: number[];
  /** For an edge: the positions [start, end) over which the crossings follow the fit. */
  extent: { start: number; end: number } | null;
  coverage: number;
}

export interface CoarseResult {
  quad: Quad;
  confidence: number;
  method: string;
  angleDeg: number;
  /** Background grey level 0 to 255. */
  bg: number;
  /** The picture without its scanner frame. */
  frame: Box;
  /** The work image with the lid's shadow bands along its borders painted as lid, when there were any. */
  image?: WorkImage;
  /** That work image smoothed by a box blur of radius 1 both ways, for the later stages to reuse. */
  smooth?: WorkImage;
}

/** Gradient and thinned edges of a work image. */
export interface EdgeMap {
  width: number;
  height: number;
  /** Gradient magnitude per pixel where it comes near the threshold, 0 where it stays well below. */
  mag: Float32Array;
  /** Unit gradient direction at pixels whose magnitude reaches the threshold (every edge pixel); anything elsewhere. */
  gx: Float32Array;
  gy: Float32Array;
  /** 1 for an edge pixel. */
  edge: Uint8Array;
  threshold: number;
  noise: number;
}

/** "h": normal angle 55° to 125°; "v": normal angle at most 35° or at least 145°. */
export type LineFamily = "h" | "v";

/**
 * The points with nx × x + ny × y = c. Position t along the line runs in the direction (−ny, nx):
 * the point at t is c × (nx, ny) + t × (−ny, nx).
 */
export interface DetectedLine {
  nx: number;
  ny: number;
  c: number;
  family: LineFamily;
  /** The vote count of its peak; 0 for border lines. */
  votes: number;
  /** One of the four lines along the picture's border. */
  border: boolean;
  /** Running sums from `tMin`: entry k + 1 is entry k plus 1 when position `tMin` + k is supported. */
  support: Int32Array;
  /** The first integer position inside the image. */
  tMin: number;
  /** Mean sign of the gradient across the line where it is supported (dark to light along the normal is positive). */
  polarity: number;
}

/** A quadrilateral of four straight lines and its quick score. */
export interface Candidate {
  quad: Quad;
  /** Top, right, bottom, left. */
  lines: [DetectedLine, DetectedLine, DetectedLine, DetectedLine];
  quick: number;
}

/** What the refinement knows about the picture besides its edges. */
export interface DetectionContext {
  /** The work image. */
  gray: WorkImage;
  /** Its `pixelNoise`. */
  noise: number;
  /** Work pixels per millimetre when the scale is known. */
  pxPerMm: number | null;
  /** The coarse stage's background level. */
  background: number;
  /** The scanner frame's width on each side, at least 0. */
  frame: Record<SideName, number>;
  /** The blur radius a black-and-white scan went through, else 0. */
  blur: number;
}
