const isHighSurrogate = (unit: number): boolean => unit >= 0xd800 && unit <= 0xdbff;

/**
 * The first `max` UTF-16 units of a text (the unit file formats and Excel count lengths in), one
 * fewer when the cut would end on the first half of a surrogate pair, so that a name of emoji is
 * never left with half a character.
 */
export function cutUnits(text: string, max: number): string {
  if (text.length <= max) return text;
  const end = max > 0 && isHighSurrogate(text.charCodeAt(max - 1)) ? max - 1 : max;
  return text.slice(0, end);
}
