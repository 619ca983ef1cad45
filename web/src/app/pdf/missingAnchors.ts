/**
 * Mark positioning that survives a font's missing anchors.
 *
 * A font may leave a base glyph without an anchor for some class of marks in one subtable of a
 * mark-attachment lookup and give it one in a later subtable: Noto Sans Arabic does so for feh
 * under kasra or kasratan. A shaper is meant to pass over a subtable that has no anchor for the
 * pair and try the next one, as the browser's shaper does; fontkit 1.1.1 reads the missing anchor
 * and throws a TypeError instead, so "فِ" could not be laid out at all. This teaches one parsed
 * font's positioning to pass over such a subtable.
 */
import type { ShapingEngine } from "./shapingEngine";

/** The parts of fontkit's GPOS processor that attaching a mark goes through. */
interface MarkPositioning {
  applyAnchor(markRecord: { markAnchor?: unknown } | null | undefined, baseAnchor: unknown, baseGlyphIndex: number): void;
  applyLookup(lookupType: number, table: unknown): boolean;
}

/** Thrown from an attachment with no anchor, caught where its subtable was tried. */
const NO_ANCHOR = Symbol("no anchor");

const mended = new WeakSet<object>();

/** Makes `font`'s mark attachments skip a subtable that has no anchor for the pair, once per font. */
export function tolerateMissingAnchors(font: ShapingEngine): void {
  const positioning = (font as { _layoutEngine?: { engine?: { GPOSProcessor?: MarkPositioning } } })._layoutEngine?.engine
    ?.GPOSProcessor;
  if (!positioning || mended.has(positioning)) return;
  mended.add(positioning);
  const { applyAnchor, applyLookup } = positioning;
  if (typeof applyAnchor !== "function" || typeof applyLookup !== "function") return;
  // The attachment reads both anchors before it moves anything, so giving up there changes nothing.
  positioning.applyAnchor = function (this: MarkPositioning, markRecord, baseAnchor, baseGlyphIndex) {
    if (!baseAnchor || !markRecord?.markAnchor) throw NO_ANCHOR;
    applyAnchor.call(this, markRecord, baseAnchor, baseGlyphIndex);
  };
  // A subtable that answers false is passed over and the lookup's next subtable is tried.
  positioning.applyLookup = function (this: MarkPositioning, lookupType, table) {
    try {
      return applyLookup.call(this, lookupType, table);
    } catch (error) {
      if (error === NO_ANCHOR) return false;
      throw error;
    }
  };
}
