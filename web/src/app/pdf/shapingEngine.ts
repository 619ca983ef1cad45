/**
 * What the shaper asks of a parsed font, apart from the shaper itself: the writer, the shaper and
 * the helpers that watch or mend the font engine all name these.
 */
import type { Glyph, GlyphRun } from "@pdf-lib/fontkit";
import type { TextDirection } from "../model/language";

/** What shaping needs of the font engine's parsed font (layout takes script, language and direction too). */
export interface ShapingEngine {
  unitsPerEm: number;
  ascent: number;
  descent: number;
  hasGlyphForCodePoint(codePoint: number): boolean;
  glyphForCodePoint(codePoint: number): Glyph;
  layout(text: string, features?: undefined, script?: string, language?: undefined, direction?: TextDirection): GlyphRun;
}

/** A font the shaper can use. */
export interface ShapeFont {
  readonly engine: ShapingEngine;
}
