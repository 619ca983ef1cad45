// The marks of a millimetre ruler at a zoom: which millimetres get a tick, how long, and which are
// numbered, so that numbers never crowd and fine ticks only show when they are apart.

export const LABEL_INTERVALS_MM = [10, 20, 50, 100, 200, 500] as const;
const FALLBACK_INTERVAL_MM = 1000;
const MIN_LABEL_GAP_PX = 28;
const MIN_TICK_GAP_PX = 3;

export interface RulerTick {
  mm: number;
  /** px along the ruler, on a half pixel so a 1 px line stays crisp. */
  at: number;
  /** px across the ruler. */
  length: number;
}

export interface RulerMarks {
  pxPerMm: number;
  lengthPx: number;
  intervalMm: number;
  ticks: RulerTick[];
  labels: Array<{ mm: number; at: number }>;
}

export function rulerLabelInterval(pxPerMm: number): number {
  return LABEL_INTERVALS_MM.find((interval) => interval * pxPerMm >= MIN_LABEL_GAP_PX) ?? FALLBACK_INTERVAL_MM;
}

export function rulerMarks(lengthMm: number, zoom: number, pxPerMm: number, thickness: number): RulerMarks {
  const scale = pxPerMm * zoom;
  const length = Math.max(0, Number.isFinite(lengthMm) ? lengthMm : 0);
  const intervalMm = rulerLabelInterval(scale);
  const fives = 5 * scale >= MIN_TICK_GAP_PX;
  const ones = scale >= MIN_TICK_GAP_PX;
  const ticks: RulerTick[] = [];
  const labels: RulerMarks["labels"] = [];
  if (scale > 0) {
    for (let mm = 0; mm <= length; mm += 1) {
      const at = Math.round(mm * scale) + 0.5;
      if (mm % 10 === 0) {
        ticks.push({ mm, at, length: thickness });
        if (mm % intervalMm === 0) labels.push({ mm, at });
      } else if (mm % 5 === 0) {
        if (fives) ticks.push({ mm, at, length: thickness / 2 });
      } else if (ones) {
        ticks.push({ mm, at, length: thickness * 0.3 });
      }
    }
  }
  return { pxPerMm: scale, lengthPx: length * scale, intervalMm, ticks, labels };
}
