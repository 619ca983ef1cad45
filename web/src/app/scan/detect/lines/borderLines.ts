/**
 * The four lines along the picture's border. A cheque cut by the border has no edge there, so a
 * position counts as supported when the paper just inside the scanner frame differs from the background.
 */
import type { DetectedLine, DetectionContext, SideName } from "../types";
import { pixelIndex, pointAt, positionRange, runningSums, type LineEquation } from "./line";

interface BorderSpec {
  side: SideName;
  line: LineEquation;
  /** +1 when inward is along the normal. */
  inward: 1 | -1;
}

export function borderLines(ctx: DetectionContext, W: number, H: number): DetectedLine[] {
  const specs: BorderSpec[] = [
    { side: "top", line: { nx: 0, ny: 1, c: 0 }, inward: 1 },
    { side: "bottom", line: { nx: 0, ny: 1, c: H }, inward: -1 },
    { side: "left", line: { nx: 1, ny: 0, c: 0 }, inward: 1 },
    { side: "right", line: { nx: 1, ny: 0, c: W }, inward: -1 },
  ];
  const p = ctx.pxPerMm ?? Math.max(W, H) / 297;
  return specs.map(({ side, line, inward }) => {
    const f = ctx.frame[side];
    const first = Math.round(f + Math.max(1, 0.4 * p));
    const last = Math.round(f + Math.max(3, 3.5 * p));
    const meanLimit = Math.max(4, (4 * ctx.noise) / Math.sqrt(Math.max(1, last - first)));
    // Positions are those of the first row or column of pixels inside the border.
    const range = positionRange({ ...line, c: line.c + inward * 0.5 }, ctx.gray.width, ctx.gray.height);
    const flags = new Uint8Array(range ? range.tMax - range.tMin + 1 : 0);
    for (let k = 0; k < flags.length; k++) {
      const base = pointAt(line, (range?.tMin ?? 0) + k);
      let sum = 0;
      let n = 0;
      let darkest = Infinity;
      for (let depth = first; depth <= last; depth++) {
        // The pixel `depth` whole pixels in from the border.
        const reach = inward * (depth + 0.5);
        const i = pixelIndex(ctx.gray, base.x + reach * line.nx, base.y + reach * line.ny);
        if (i < 0) continue;
        const v = ctx.gray.data[i] as number;
        sum += v;
        n++;
        darkest = Math.min(darkest, v);
      }
      if (n > 0 && (Math.abs(sum / n - ctx.background) >= meanLimit || darkest < ctx.background - 40)) flags[k] = 1;
    }
    return {
      ...line,
      family: side === "top" || side === "bottom" ? "h" : "v",
      votes: 0,
      border: true,
      support: runningSums(flags),
      tMin: range?.tMin ?? 0,
      polarity: 0,
    };
  });
}
