/**
 * Whether the text inside `element` is cut: wider than its box, or taller by more than half a line
 * (line heights in fractions of a pixel, and Arabic glyphs standing above their line, overflow it
 * by a pixel or two without hiding anything).
 */
export function isTruncated(element: Element | null | undefined): boolean {
  if (!element) return false;
  if (element.scrollWidth > element.clientWidth + 1) return true;
  const style = getComputedStyle(element);
  const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.2 || 16;
  return element.scrollHeight > element.clientHeight + line / 2;
}
