/**
 * The render model: the one description of a finished cheque that every output draws (the HTML
 * surface on screen and on the print page, and the PDF writer). Lengths are cheque millimetres
 * from the top-left corner, before rotation; font sizes are points.
 */
import type { WordsSettings } from "../model/cheque";
import type { FitResult, TextMeasurer } from "../model/fit";
import type { PhysicalAlign, TextDirection } from "../model/language";
import type { FieldFont } from "../model/template";

export type { TextMeasurer };

export interface TextOp {
  kind: "text";
  fieldId: string;
  zoneIndex: number;
  /** Within its zone. */
  lineIndex: number;
  x: number;
  y: number;
  w: number;
  h: number;
  text: string;
  /** Fill characters drawn right after the text, as one run with it. */
  fill: string;
  dir: TextDirection;
  align: PhysicalAlign;
  /** The field's font at the fitted size. */
  font: FieldFont;
  /** Horizontal glyph scale (≤ 1) about the aligned edge. */
  scaleX: number;
}

export interface DateBox {
  x: number;
  y: number;
  w: number;
  h: number;
  /** May be empty. */
  char: string;
}

export interface BoxesOp {
  kind: "boxes";
  fieldId: string;
  boxes: DateBox[];
  /** The field's font, not fitted. */
  font: FieldFont;
}

export interface CrossingOp {
  kind: "crossing";
  fieldId: string;
  x: number;
  y: number;
  w: number;
  h: number;
  thickness: number;
  color: string;
  /** Empty when the budget refused it. */
  text: string;
  dir: TextDirection;
  font: FieldFont;
}

export interface LineOp {
  kind: "line";
  fieldId: string;
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  thickness: number;
  color: string;
}

export interface ImageOp {
  kind: "image";
  fieldId: string;
  x: number;
  y: number;
  w: number;
  h: number;
  assetId: string;
  opacity: number;
  tint: string | null;
}

export type RenderOp = TextOp | BoxesOp | CrossingOp | LineOp | ImageOp;

export interface FieldRender {
  fieldId: string;
  /** Degrees, applied to all the field's operations about (originX, originY). */
  rotation: number;
  /** The centre of the field's first zone. */
  originX: number;
  originY: number;
  ops: RenderOp[];
  /** The composed text, the date box characters joined, or the crossing text; empty otherwise. */
  text: string;
  overflow: boolean;
  /** Fields that print lines of text, with a non-empty text only. */
  fit?: FitResult;
}

export interface ChequeRender {
  widthMm: number;
  heightMm: number;
  /** One per visible field, in the snapshot's field order. */
  fields: FieldRender[];
}

export interface RenderContext extends WordsSettings {
  measure: TextMeasurer;
}
