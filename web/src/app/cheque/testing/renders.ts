/** Small hand-made renders for tests of the surface: one field per op kind, plain data. */
import type { FieldFont } from "../../model/template";
import type { ChequeRender, FieldRender, ImageOp, RenderOp, TextOp } from "../../render/types";

export const testFont: FieldFont = { family: "Noto Sans", sizePt: 11, weight: 400, color: "#102030", letterSpacing: 0 };

export function textOp(fieldId: string, changes: Partial<TextOp> = {}): TextOp {
  return {
    kind: "text",
    fieldId,
    zoneIndex: 0,
    lineIndex: 0,
    x: 20,
    y: 30,
    w: 80,
    h: 8,
    text: "Pay Ada Lovelace",
    fill: "",
    dir: "ltr",
    align: "left",
    font: testFont,
    scaleX: 1,
    ...changes,
  };
}

export function imageOp(fieldId: string, assetId: string, tint: string | null, changes: Partial<ImageOp> = {}): ImageOp {
  return { kind: "image", fieldId, x: 120, y: 45, w: 30, h: 20, assetId, opacity: 0.9, tint, ...changes };
}

/** A field render whose origin is the centre of its first op's box (as the renderer makes it). */
export function fieldOf(fieldId: string, ops: RenderOp[], rotation = 0, origin?: { x: number; y: number }): FieldRender {
  const first = ops[0];
  const centre =
    origin ??
    (first && "w" in first ? { x: first.x + first.w / 2, y: first.y + first.h / 2 } : { x: 0, y: 0 });
  return { fieldId, rotation, originX: centre.x, originY: centre.y, ops, text: "", overflow: false };
}

export function chequeOf(fields: FieldRender[], widthMm = 175, heightMm = 80): ChequeRender {
  return { widthMm, heightMm, fields };
}

/** One field of every op kind on a 175 × 80 mm cheque. */
export function everyKindRender(): ChequeRender {
  return chequeOf([
    fieldOf("payee", [textOp("payee"), textOp("payee", { zoneIndex: 1, y: 40, text: "and Charles Babbage", fill: "***", align: "right" })]),
    fieldOf("words", [textOp("words", { x: 20, y: 52, w: 100, h: 7, text: "مائة جنيه فقط", dir: "rtl", align: "right", scaleX: 0.8 })]),
    fieldOf("date", [
      {
        kind: "boxes",
        fieldId: "date",
        font: testFont,
        boxes: [0, 1, 2, 3].map((i) => ({ x: 120 + i * 6, y: 10, w: 5, h: 6, char: String(i + 1) })),
      },
    ]),
    fieldOf(
      "crossing",
      [{ kind: "crossing", fieldId: "crossing", x: 10, y: 8, w: 28, h: 4.8, thickness: 0.4, color: "#000000", text: "A/C Payee", dir: "ltr", font: { ...testFont, sizePt: 7 } }],
      300,
    ),
    fieldOf("line", [{ kind: "line", fieldId: "line", x1: 30, y1: 70, x2: 90, y2: 70, thickness: 0.3, color: "#000000" }], 0, { x: 60, y: 70 }),
    fieldOf("stamp", [imageOp("stamp", "asset-stamp", "#1f3a93")]),
    fieldOf("logo", [imageOp("logo", "asset-logo", null, { x: 140, y: 20, w: 25, h: 10, opacity: 1 })]),
    fieldOf("empty", []),
  ]);
}

/** A text line turned to 300°, as a crossing's text is. */
export const turnedLine = textOp("turned", { x: 40, y: 30, w: 60, h: 10, text: "A/C Payee only" });

const runLine = { x: 20, y: 20, w: 120, h: 8, text: "One hundred pounds only", align: "right" as const };

/** Renders the browser suite asks its fixture for by name (a whole render is too long for an address). */
export const namedRenders = {
  everyKind: everyKindRender,
  turned: () => chequeOf([fieldOf("turned", [turnedLine], 300)]),
  /** The same right-aligned line condensed to 0.8 and at its natural width, 20 mm lower. */
  runs: () =>
    chequeOf([
      fieldOf("condensed", [textOp("condensed", { ...runLine, scaleX: 0.8 })]),
      fieldOf("natural", [textOp("natural", { ...runLine, y: 40 })]),
    ]),
  /** An 80 × 50 mm cheque with one stamp tinted #1f3a93 at (20, 10), 30 mm square. */
  stamped: () => chequeOf([fieldOf("stamp", [imageOp("stamp", "asset-stamp", "#1f3a93", { x: 20, y: 10, w: 30, h: 30, opacity: 1 })])], 80, 50),
  /** 175 × 80 mm with one payee line. */
  plain: () => chequeOf([fieldOf("payee", [textOp("payee")])]),
} satisfies Record<string, () => ChequeRender>;

export type RenderName = keyof typeof namedRenders;
