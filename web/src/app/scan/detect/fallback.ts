import type { Box, CoarseResult } from "./types";

/** Nothing found: the picture inset by 10 % a side, as a starting point for the user's own corners. */
export function fallbackInset(W: number, H: number, background = 255, frame: Box = { x0: 0, y0: 0, x1: 0, y1: 0 }): CoarseResult {
  const x0 = 0.1 * W;
  const x1 = 0.9 * W;
  const y0 = 0.1 * H;
  const y1 = 0.9 * H;
  return {
    quad: [
      { x: x0, y: y0 },
      { x: x1, y: y0 },
      { x: x1, y: y1 },
      { x: x0, y: y1 },
    ],
    confidence: 0.05,
    method: "fallback:inset",
    angleDeg: 0,
    bg: background,
    frame,
  };
}
