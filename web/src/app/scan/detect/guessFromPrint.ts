/**
 * A black-and-white scan can hide the paper's edge entirely (white paper on a white lid, both
 * stored as pure white). Then the cheque is guessed from its printed matter: the densest block of
 * print, widened by a margin, if it has a cheque's size.
 */
import { across, along, fromRotated, rectangleCorners, rotation, roundTo2 } from "./geometry";
import { estimateSkew } from "./skew";
import type { Quad, WorkImage } from "./types";

const DARK = 128;
/** Rows (of 2 mm cells) of blank paper allowed between printed lines of one cheque: 30 mm. */
const ROW_GAP = 15;

/** The first line with the highest count within [from, to); none when every count there is 0. */
function densest(counts: ArrayLike<number>, from: number, to: number): number | null {
  let best: number | null = null;
  for (let k = from; k < to; k++) if ((counts[k] as number) > (best === null ? 0 : (counts[best] as number))) best = k;
  return best;
}

/** From `start`, the lines with any count, each at most `gap` beyond the last one taken: [first, last + 1). */
function grow(counts: ArrayLike<number>, length: number, start: number, gap: number): [number, number] {
  let first = start;
  let last = start;
  for (let k = start + 1; k < length && k - last <= gap; k++) if ((counts[k] as number) > 0) last = k;
  for (let k = start - 1; k >= 0 && first - k <= gap; k--) if ((counts[k] as number) > 0) first = k;
  return [first, last + 1];
}

export function guessFromPrint(image: WorkImage, W: number, H: number, pxPerMm: number): { quad: Quad; angleDeg: number } | null {
  const { width: w, height: h, data } = image;
  const skew = estimateSkew(image, { x0: 0, y0: 0, x1: w, y1: h }, DARK);
  const angle = skew && skew.sharpness > 1.5 ? skew.angleDeg : 0;
  const r = rotation(angle);

  // The rotated picture's extent, from its corners, and its grid of cells.
  const cornersAlong = [along(r, 0, 0), along(r, w, 0), along(r, w, h), along(r, 0, h)];
  const cornersAcross = [across(r, 0, 0), across(r, w, 0), across(r, w, h), across(r, 0, h)];
  const originAlong = Math.min(...cornersAlong);
  const originAcross = Math.min(...cornersAcross);
  const cell = Math.max(2, 2 * pxPerMm);
  const columns = Math.ceil((Math.max(...cornersAlong) - originAlong) / cell) + 1;
  const rows = Math.ceil((Math.max(...cornersAcross) - originAcross) / cell) + 1;
  const counts = new Uint32Array(columns * rows);
  let dark = 0;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      if ((data[y * w + x] as number) >= DARK) continue;
      dark++;
      const c = Math.floor((along(r, x + 0.5, y + 0.5) - originAlong) / cell);
      const k = Math.floor((across(r, x + 0.5, y + 0.5) - originAcross) / cell);
      counts[k * columns + c] = (counts[k * columns + c] as number) + 1;
    }
  }
  if (dark === 0) return null;
  const minCount = Math.max(2, 0.02 * cell * cell);
  const occupied = Array.from(counts, (count) => count >= minCount);
  const occupiedCells = occupied.filter(Boolean).length;
  if (occupiedCells === 0 || occupiedCells * cell * cell > 0.4 * W * H) return null;

  const rowCounts = (c0: number, c1: number) => {
    const out = new Uint32Array(rows);
    for (let k = 0; k < rows; k++) for (let c = c0; c < c1; c++) if (occupied[k * columns + c]) out[k] = (out[k] as number) + 1;
    return out;
  };
  const columnCounts = (k0: number, k1: number) => {
    const out = new Uint32Array(columns);
    for (let k = k0; k < k1; k++) for (let c = 0; c < columns; c++) if (occupied[k * columns + c]) out[c] = (out[c] as number) + 1;
    return out;
  };
  const firstRow = densest(rowCounts(0, columns), 0, rows);
  if (firstRow === null) return null;
  let rowRange = grow(rowCounts(0, columns), rows, firstRow, ROW_GAP);
  let columnRange: [number, number] = [0, columns];
  for (let round = 0; round < 2; round++) {
    const byColumn = columnCounts(rowRange[0], rowRange[1]);
    const column = densest(byColumn, 0, columns);
    if (column === null) return null;
    columnRange = grow(byColumn, columns, column, ROW_GAP);
    const byRow = rowCounts(columnRange[0], columnRange[1]);
    const row = densest(byRow, rowRange[0], rowRange[1]);
    if (row === null) return null;
    rowRange = grow(byRow, rows, row, ROW_GAP);
  }

  const margin = 5 * pxPerMm;
  const sides = {
    left: originAlong + columnRange[0] * cell - margin,
    right: originAlong + columnRange[1] * cell + margin,
    top: originAcross + rowRange[0] * cell - margin,
    bottom: originAcross + rowRange[1] * cell + margin,
  };
  // Print that runs close to the picture's border: the cheque is cut by it, so its side is the border.
  const near = 6 * pxPerMm;
  for (let pass = 0; pass < 2; pass++) {
    const topY = Math.min(fromRotated(r, sides.left, sides.top).y, fromRotated(r, sides.right, sides.top).y);
    if (topY < near) sides.top = -Math.min(sides.left * r.sin, sides.right * r.sin) / r.cos;
    const bottomY = Math.max(fromRotated(r, sides.left, sides.bottom).y, fromRotated(r, sides.right, sides.bottom).y);
    if (bottomY > H - near) sides.bottom = (H - Math.max(sides.left * r.sin, sides.right * r.sin)) / r.cos;
    const leftX = Math.min(fromRotated(r, sides.left, sides.top).x, fromRotated(r, sides.left, sides.bottom).x);
    if (leftX < near) sides.left = Math.max(sides.top * r.sin, sides.bottom * r.sin) / r.cos;
    const rightX = Math.max(fromRotated(r, sides.right, sides.top).x, fromRotated(r, sides.right, sides.bottom).x);
    if (rightX > W - near) sides.right = (W + Math.min(sides.top * r.sin, sides.bottom * r.sin)) / r.cos;
  }

  const widthMm = (sides.right - sides.left) / pxPerMm;
  const heightMm = (sides.bottom - sides.top) / pxPerMm;
  const aspect = widthMm / heightMm;
  if (widthMm < 110 || widthMm > 250 || heightMm < 45 || heightMm > 125 || aspect < 1.6 || aspect > 3) return null;
  return { quad: rectangleCorners(r, sides, W, H), angleDeg: roundTo2(angle) };
}
