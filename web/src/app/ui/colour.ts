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
