// Where the cheque pager goes for each move.

export function clampIndex(index: number, count: number): number {
  if (count <= 0 || !Number.isFinite(index)) return 0;
  return Math.min(count - 1, Math.max(0, Math.trunc(index)));
}

/** The next index with a warning after `index`, wrapping to the lowest; null when there is none. */
export function nextWarningIndex(index: number, warningIndices: readonly number[], count: number): number | null {
  const valid = [...new Set(warningIndices)].filter((at) => Number.isInteger(at) && at >= 0 && at < count).sort((a, b) => a - b);
  if (valid.length === 0) return null;
  return valid.find((at) => at > index) ?? valid[0]!;
}

/** What a key does in the pager: a step (+1 or −1, visual in right-to-left), the first or the last, or nothing. */
export function pagerKeyMove(key: string, rtl: boolean): 1 | -1 | "first" | "last" | null {
  if (key === "ArrowRight") return rtl ? -1 : 1;
  if (key === "ArrowLeft") return rtl ? 1 : -1;
  if (key === "Home") return "first";
  if (key === "End") return "last";
  return null;
}
