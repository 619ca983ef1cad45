// The guilloche behind empty states: hypotrochoids like the rosettes printed on cheque paper.

export interface ScribbleCurve {
  d: string;
  colour: "accent" | "guide";
  opacity: number;
}

const STEP = 0.02;
const SCALE = 0.95;
const CENTRE_X = 120;
const CENTRE_Y = 75;
const FLATTEN = 0.62;

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

/** One hypotrochoid (R, r, pen distance d) turned by `turn` radians, as an SVG path. */
export function hypotrochoidPath(R: number, r: number, d: number, turn: number): string {
  const end = (2 * Math.PI * r) / gcd(R, r);
  const cos = Math.cos(turn);
  const sin = Math.sin(turn);
  const points: string[] = [];
  for (let t = 0; t <= end + 1e-9; t += STEP) {
    const x = (R - r) * Math.cos(t) + d * Math.cos(((R - r) / r) * t);
    const y = (R - r) * Math.sin(t) - d * Math.sin(((R - r) / r) * t);
    const px = CENTRE_X + SCALE * (x * cos - y * sin);
    const py = CENTRE_Y + SCALE * FLATTEN * (x * sin + y * cos);
    points.push(`${px.toFixed(2)} ${py.toFixed(2)}`);
  }
  return `M${points.join("L")}`;
}

let curves: ScribbleCurve[] | null = null;

/** The six curves of the drawing, computed once. */
export function penScribbleCurves(): readonly ScribbleCurve[] {
  curves ??= [
    ...[52, 55, 58, 61].map((d, i) => ({ d: hypotrochoidPath(96, 36, d, i * 0.035), colour: "accent" as const, opacity: [0.5, 0.42, 0.34, 0.26][i]! })),
    ...[18, 20].map((d, i) => ({ d: hypotrochoidPath(60, 21, d, i * 0.05), colour: "guide" as const, opacity: [0.45, 0.33][i]! })),
  ];
  return curves;
}
