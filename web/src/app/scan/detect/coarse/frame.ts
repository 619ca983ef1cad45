/**
 * A scanner's own frame (a uniform band along the picture's borders that is not the lid) and the
 * shadow the lid casts next to it: both are cut off before the cheque is looked for.
 */
import { medianOf } from "../lineFit";
import { FRESH, type Scratch } from "../scratch";
import type { Box, WorkImage } from "../types";

const level = (value: number) => Math.min(255, Math.max(0, Math.round(value)));

/** A row or column is frame when it is uniform and clearly not background. */
function isFrameLine(values: Float32Array, background: number, threshold: number): boolean {
  const counts = new Uint32Array(256);
  for (let i = 0; i < values.length; i++) {
    const e = level(values[i] as number);
    counts[e] = (counts[e] as number) + 1;
  }
  let median = 0;
  let running = 0;
  for (; median < 256; median++) {
    running += counts[median] as number;
    if (running >= values.length / 2) break;
  }
  if (Math.abs(median - background) <= threshold) return false;
  const spread = Math.max(4, threshold);
  const lo = Math.max(0, Math.floor(median - spread));
  const hi = Math.min(255, Math.ceil(median + spread));
  let near = 0;
  for (let e = lo; e <= hi; e++) near += counts[e] as number;
  return near >= 0.9 * values.length;
}

/** The picture without the frame lines counted inward from each border (at most 4 % a side). */
export function findScannerFrame(image: WorkImage, background: number, threshold: number): Box {
  const { width: w, height: h, data } = image;
  const row = (y: number) => data.subarray(y * w, (y + 1) * w);
  const column = (x: number) => {
    const values = new Float32Array(h);
    for (let y = 0; y < h; y++) values[y] = data[y * w + x] as number;
    return values;
  };
  const maxRows = Math.floor(0.04 * h);
  const maxColumns = Math.floor(0.04 * w);
  const count = (limit: number, line: (k: number) => Float32Array) => {
    let k = 0;
    while (k < limit && isFrameLine(line(k), background, threshold)) k++;
    return k;
  };
  const top = count(maxRows, (k) => row(k));
  const bottom = count(maxRows, (k) => row(h - 1 - k));
  const left = count(maxColumns, (k) => column(k));
  const right = count(maxColumns, (k) => column(w - 1 - k));
  return { x0: left, y0: top, x1: w - right, y1: h - bottom };
}

interface SideAccess {
  /** Positions along the side, [from, to). */
  from: number;
  to: number;
  /** How deep the frame reaches across the side. */
  depth: number;
  value(position: number, depth: number): number;
  set(position: number, depth: number, value: number): void;
}

function sideAccess(image: WorkImage, frame: Box, side: "top" | "right" | "bottom" | "left"): SideAccess {
  const { width: w, data } = image;
  let index: (p: number, d: number) => number;
  let range: { from: number; to: number; depth: number };
  switch (side) {
    case "top":
      index = (p, d) => (frame.y0 + d) * w + p;
      range = { from: frame.x0, to: frame.x1, depth: frame.y1 - frame.y0 };
      break;
    case "bottom":
      index = (p, d) => (frame.y1 - 1 - d) * w + p;
      range = { from: frame.x0, to: frame.x1, depth: frame.y1 - frame.y0 };
      break;
    case "left":
      index = (p, d) => p * w + frame.x0 + d;
      range = { from: frame.y0, to: frame.y1, depth: frame.x1 - frame.x0 };
      break;
    case "right":
      index = (p, d) => p * w + frame.x1 - 1 - d;
      range = { from: frame.y0, to: frame.y1, depth: frame.x1 - frame.x0 };
      break;
  }
  return { ...range, value: (p, d) => data[index(p, d)] as number, set: (p, d, v) => void (data[index(p, d)] = v) };
}

/** Depth of the shadow band along one side of the frame; 0 when there is none or it cannot be told. */
function shadowBand(access: SideAccess, background: number, threshold: number, pxPerMm: number): number {
  const band = 6 * pxPerMm;
  const margin = Math.max(2, Math.round(band));
  const probe = Math.round(band + Math.max(2, 3 * pxPerMm));
  const positions: number[] = [];
  for (let p = access.from + margin; p < access.to - margin; p++) positions.push(p);
  if (positions.length < 20 || access.depth <= 2 * probe) return 0;
  // Only positions where the lid shows from the band's deepest reach to the probe depth say
  // anything about a shadow: where paper shows in between (a cheque lying a few millimetres from
  // the border, its dark print matching the lid at the probe depth), the band would be paper.
  const reach = Math.floor(band);
  const lidFrom = (p: number) => {
    for (let d = reach; d <= probe; d++) if (Math.abs(access.value(p, d) - background) > threshold) return false;
    return true;
  };
  const used = positions.filter(lidFrom);
  if (used.length < Math.max(10, 0.05 * positions.length)) return 0;
  const medianAt = (d: number) => medianOf(used.map((p) => access.value(p, d)));
  const reference = medianAt(probe);
  const similarRun = Math.max(2, pxPerMm);
  let end = 0;
  let similar = 0;
  for (let d = 0; d < band && similar <= similarRun; d++) {
    if (Math.abs(medianAt(d) - reference) > threshold / 2) {
      end = d + 1;
      similar = 0;
    } else {
      similar++;
    }
  }
  return end;
}

/** The frame shrunk by the shadow band found along each of its sides. */
export function trimFrameShadow(image: WorkImage, frame: Box, background: number, threshold: number, pxPerMm: number): Box {
  const band = (side: "top" | "right" | "bottom" | "left") => shadowBand(sideAccess(image, frame, side), background, threshold, pxPerMm);
  const top = band("top");
  const right = band("right");
  const bottom = band("bottom");
  const left = band("left");
  return { x0: frame.x0 + left, y0: frame.y0 + top, x1: frame.x1 - right, y1: frame.y1 - bottom };
}

/** The deepest a band along the border (the lid's frame shadow) may reach, in millimetres. */
const BAND_MM = 12;
/** Share of positions along a side whose scan line shows a band that ends in the lid. */
const BAND_SHARE = 0.6;
/** How far (in millimetres) the band's end may wander between its 20th and 80th percentiles. */
const BAND_SPREAD_MM = 3;

/**
 * A dark band along one side of the frame that varies along the side, so that it is no uniform
 * frame line: at each position, the depth at which the scan line from the border comes back to the
 * lid. A cheque cut by the border never comes back within the band's reach, so it is no band; nor
 * is a band that ends at scattered depths. NaN where the border shows the lid or the band does not end.
 */
function bandEnds(access: SideAccess, background: number, threshold: number, pxPerMm: number): Float64Array | null {
  const length = access.to - access.from;
  const limit = Math.min(access.depth - 1, Math.round(BAND_MM * pxPerMm));
  if (length < 20 || limit < 2) return null;
  const ends = new Float64Array(length).fill(Number.NaN);
  const margin = Math.max(2, Math.round(6 * pxPerMm));
  let inner = 0;
  const found: number[] = [];
  for (let i = 0; i < length; i++) {
    const p = access.from + i;
    const counted = i >= margin && i < length - margin;
    if (counted) inner++;
    if (Math.abs(access.value(p, 0) - background) <= threshold) continue;
    let d = 1;
    while (d <= limit && Math.abs(access.value(p, d) - background) > threshold) d++;
    if (d > limit) continue;
    ends[i] = d;
    if (counted) found.push(d);
  }
  if (inner === 0 || found.length < BAND_SHARE * inner) return null;
  found.sort((a, b) => a - b);
  const at = (q: number) => found[Math.min(found.length - 1, Math.floor(q * found.length))] as number;
  return at(0.8) - at(0.2) <= BAND_SPREAD_MM * pxPerMm ? ends : null;
}

/**
 * The work image with the bands along the frame's sides painted as lid, pixel by pixel up to where
 * each scan line comes back to the lid; the image itself when there is no band.
 * @param smooth the smoothed copy the bands are measured on
 */
export function paintBorderBands(image: WorkImage, smooth: WorkImage, frame: Box, background: number, threshold: number, pxPerMm: number, scratch: Scratch = FRESH): WorkImage {
  let out: Float32Array | null = null;
  const { width: w, height: h } = image;
  for (const side of ["top", "right", "bottom", "left"] as const) {
    const ends = bandEnds(sideAccess(smooth, frame, side), background, threshold, pxPerMm);
    if (!ends) continue;
    if (!out) {
      out = scratch.floatsToFill(image.data.length);
      out.set(image.data);
    }
    const painted = sideAccess({ width: w, height: h, data: out }, frame, side);
    for (let i = 0; i < ends.length; i++) {
      const end = ends[i] as number;
      if (Number.isNaN(end)) continue;
      // One pixel further: the smoothed copy's band ends a pixel early.
      for (let d = 0; d <= end; d++) painted.set(painted.from + i, d, background);
    }
  }
  return out ? { width: w, height: h, data: out } : image;
}
