/** Tells black-and-white and speckled scans from ordinary ones by sampling about 60,000 pixels. */
import type { Picture, ScanClass } from "./types";

const SAMPLES = 60_000;
const DARK = 6;
const LIGHT = 249;
/** A dark or light sample this far from all four neighbours is a speck. */
const ISOLATION = 90;

export function classifyScan(picture: Picture): ScanClass {
  const { width: w, height: h, data } = picture;
  const luma = (i: number) => 0.299 * (data[i * 4] as number) + 0.587 * (data[i * 4 + 1] as number) + 0.114 * (data[i * 4 + 2] as number);
  const step = Math.max(1, Math.floor((w * h) / SAMPLES));
  let n = 0;
  let dark = 0;
  let light = 0;
  let exact = 0;
  let isolated = 0;
  for (let i = 0; i < w * h; i += step) {
    const x = i % w;
    const y = (i - x) / w;
    if (x === 0 || y === 0 || x === w - 1 || y === h - 1) continue;
    n++;
    const r = data[i * 4] as number;
    const g = data[i * 4 + 1] as number;
    const b = data[i * 4 + 2] as number;
    if (r === g && g === b && (r === 0 || r === 255)) exact++;
    const v = luma(i);
    const isDark = v <= DARK;
    const isLight = v >= LIGHT;
    if (isDark) dark++;
    if (isLight) light++;
    if (
      (isDark || isLight) &&
      Math.abs(luma(i - 1) - v) > ISOLATION &&
      Math.abs(luma(i + 1) - v) > ISOLATION &&
      Math.abs(luma(i - w) - v) > ISOLATION &&
      Math.abs(luma(i + w) - v) > ISOLATION
    ) {
      isolated++;
    }
  }
  if (n === 0) return { binary: false, oneBit: false, saltPepper: false };
  const binary = dark + light >= 0.97 * n && dark >= 0.002 * n && light >= 0.02 * n;
  const oneBit = binary || (exact >= 0.97 * n && light >= 0.02 * n);
  const saltPepper = !binary && isolated >= 0.001 * n;
  return { binary, oneBit, saltPepper };
}
