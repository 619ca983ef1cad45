// Colours as the kit's colour field holds them: "#" and six lower-case hexadecimal digits.

const HEX = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i;
const FULL_HEX = /^#?[0-9a-f]{6}$/i;

/** "#abc", "ABC" and "#AABBCC" all give "#aabbcc"; anything else gives null. */
export function normalizeHexColour(text: string): string | null {
  const match = HEX.exec(text.trim());
  if (!match) return null;
  const digits = match[1]!.toLowerCase();
  const six = digits.length === 3 ? [...digits].map((digit) => digit + digit).join("") : digits;
  return `#${six}`;
}

/** A colour while it is being typed: only a full six-digit value counts before the field commits. */
export function completeHexColour(text: string): string | null {
  return FULL_HEX.test(text.trim()) ? normalizeHexColour(text) : null;
}

/** The red, green and blue channels (0-255) of a colour the kit accepts, or null. */
export function colourChannels(text: string): [number, number, number] | null {
  const hex = normalizeHexColour(text);
  if (!hex) return null;
  return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)) as [number, number, number];
}

const linear = (channel: number) => {
  const c = channel / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};

/** The WCAG 2 relative luminance of three 0-255 channels. */
export function relativeLuminance([r, g, b]: readonly [number, number, number]): number {
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** The WCAG 2 contrast ratio of two colours given as channels (1 to 21). */
export function contrastRatio(a: readonly [number, number, number], b: readonly [number, number, number]): number {
  const [light, dark] = [relativeLuminance(a), relativeLuminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

/** Text on a fill: black when it contrasts more than white does; white on a tie. */
export function textOnColour(channels: readonly [number, number, number]): "black" | "white" {
  const luminance = relativeLuminance(channels);
  return (luminance + 0.05) / 0.05 > 1.05 / (luminance + 0.05) ? "black" : "white";
}
