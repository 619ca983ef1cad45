/** A left-to-right value (a version, an address) kept whole inside a sentence of either direction. */
export function ltr(text: string): string {
  return `\u2066${text}\u2069`;
}
