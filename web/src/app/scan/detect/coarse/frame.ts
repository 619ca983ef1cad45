/**
 * A scanner's own frame (a uniform band along the picture's borders that is not the lid) and the
 * shadow the lid casts next to it: both are cut off before the cheque is looked for.
 */
import { medianOf } from "../lineFit";
import type { Box, WorkImage } from "../types";

const level = (value: number) => Math.min(255, Math.max(0, Math.round(value)));

/** A row or column is frame when it is uniform and clearly not background. */
function isFrameLine(values: Float32Array, background: number, threshold: number): boolean {
  const counts = new Uint32Array(256);
  for (const value of values) counts[level(value)] = (counts[level(value)] as number) + 1;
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
}

function sideAccess(image: WorkImage, frame: Box, side: "top" | "right" | "bottom" | "left"): SideAccess {
  const { width: w, data } = image;
  switch (side) {
    case "top":
      return { from: frame.x0, to: frame.x1, depth: frame.y1 - frame.y0, value: (p, d) => data[(frame.y0 + d) * w + p] as number };
    case "bottom":
      return { from: frame.x0, to: frame.x1, depth: frame.y1 - frame.y0, value: (p, d) => data[(frame.y1 - 1 - d) * w + p] as number };
    case "left":
      return { from: frame.y0, to: frame.y1, depth: frame.x1 - frame.x0, value: (p, d) => data[p * w + frame.x0 + d] as number };
    case "right":
      return { from: frame.y0, to: frame.y1, depth: frame.x1 - frame.x0, value: (p, d) => data[p * w + frame.x1 - 1 - d] as number };
  }
}

/** Depth of the shadow band along one side of the frame; 0 when there is none or it cannot be told. */
function shadowBand(access: SideAccess, background: number, threshold: number, pxPerMm: number): number {
  const band = 6 * pxPerMm;
  const margin = Math.max(2, Math.round(band));
  const probe = Math.round(band + Math.max(2, 3 * pxPerMm));
  const positions: number[] = [];
  for (let p = access.from + margin; p < access.to - margin; p++) positions.push(p);
  if (positions.length < 20 || access.depth <= 2 * probe) return 0;
  // Only positions where the lid shows at the probe depth say anything about a shadow.
  const used = positions.filter((p) => Math.abs(access.value(p, probe) - background) <= threshold);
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
