/**
 * Stored zone values are kept to a hundredth of a millimetre. Halves go up (towards positive
 * infinity), which is what `Math.round` does, so -0.005 becomes 0 and 0.005 becomes 0.01.
 */
export function roundTo(value: number, decimals: number): number {
  const scale = 10 ** decimals;
  // `+ 0` turns a negative zero into zero, so a rounded value prints and compares as "0".
  return Math.round(value * scale) / scale + 0;
}

export function roundMm(value: number): number {
  return roundTo(value, 2);
}
