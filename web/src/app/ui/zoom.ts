// Zoom steps: a fixed step each press, kept within the limits and free of float drift.

export function zoomStep(value: number, delta: number, min: number, max: number): number {
  const next = Math.min(max, Math.max(min, value + delta));
  return Math.round(next * 1000) / 1000;
}
