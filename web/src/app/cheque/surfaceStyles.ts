/**
 * The inline styles of the HTML cheque surface, as plain functions of the render model. Lengths
 * are CSS millimetres and font sizes points, so a page printed at 96 px per inch puts every mark
 * where the render model says; nothing depends on a style sheet, so the print page needs none.
 */
import type { CSSProperties } from "react";
import { isTurned } from "../model/geometry";
import type { PhysicalAlign } from "../model/language";
import type { FieldFont } from "../model/template";
import { cssFontFamily, printWeight } from "../render/fontCatalogue";
import type { FieldRender, LineOp } from "../render/types";

/** Where a field group's ops are measured from: (0, 0) for a group over the whole surface. */
export interface Anchor {
  x: number;
  y: number;
}

export const NO_ANCHOR: Anchor = { x: 0, y: 0 };

export const mm = (value: number): string => `${value}mm`;

/** An absolutely placed box at cheque coordinates, relative to the anchor. */
export function boxStyle(anchor: Anchor, x: number, y: number, w: number, h: number): CSSProperties {
  return { position: "absolute", left: mm(x - anchor.x), top: mm(y - anchor.y), width: mm(w), height: mm(h) };
}

/** The font of a field; `scale` enlarges size and spacing for a run laid out larger (see RUN_SCALE). */
export function fontStyle(font: FieldFont, scale = 1): CSSProperties {
  return {
    fontFamily: cssFontFamily(font.family),
    fontSize: `${font.sizePt * scale}pt`,
    fontWeight: printWeight(font.weight),
    color: font.color,
    ...(font.letterSpacing !== 0 ? { letterSpacing: `${font.letterSpacing * scale}pt` } : {}),
  };
}

/**
 * A box for lettering. WebKitGTK puts an element that has a transform on a whole pixel, and once
 * the element scales (as a run does, below) it drops the fraction: 0.26 mm on paper. So lettering
 * reaches its place through transforms only, each element at its container's corner.
 */
export function letteringBoxStyle(anchor: Anchor, x: number, y: number, w: number, h: number): CSSProperties {
  return {
    position: "absolute",
    left: 0,
    top: 0,
    width: mm(w),
    height: mm(h),
    transform: `translate(${mm(x - anchor.x)}, ${mm(y - anchor.y)})`,
  };
}

/**
 * WebKitGTK also puts a run's baseline on a whole pixel, after rounding the font's ascent to whole
 * pixels: printed lines sat up to 0.2 mm off the PDF's. A run is therefore laid out this many times
 * larger and scaled back, and that rounding shrinks with it.
 */
export const RUN_SCALE = 16;

export interface RunShape {
  /** The width of the box the run is aligned in, and the height of its middle above the box's top (mm). */
  boxWidthMm: number;
  middleMm: number;
  /** The line height in mm; null for the font's size. */
  lineHeightMm: number | null;
  align: PhysicalAlign;
  /** Horizontal scale of the glyphs about the aligned edge (≤ 1). */
  scaleX?: number;
  /** Width of a space the drawn text carries at its left end, in em, which the alignment leaves out. */
  padEm?: number;
}

/**
 * A run of lettering, aligned left, centre or right in its box and centred on its middle, its
 * glyphs condensed about the aligned edge. Reads right to left: the aligned point of the run (a
 * share of its own width) goes to the origin, the run shrinks back from its enlarged layout and
 * condenses there, and moves to its place in the box.
 */
export function runStyle(font: FieldFont, { boxWidthMm, middleMm, lineHeightMm, align, scaleX = 1, padEm = 0 }: RunShape): CSSProperties {
  // The pad at the run's enlarged size: a space and the letter spacing after it, in pt.
  const pad = padEm > 0 ? RUN_SCALE * (padEm * font.sizePt + font.letterSpacing) : 0;
  const aligned = {
    left: { at: 0, point: `${-pad}pt` },
    center: { at: boxWidthMm / 2, point: `calc(-50% - ${pad / 2}pt)` },
    right: { at: boxWidthMm, point: "-100%" },
  }[align];
  return {
    ...fontStyle(font, RUN_SCALE),
    position: "absolute",
    left: 0,
    top: 0,
    whiteSpace: "pre",
    lineHeight: lineHeightMm === null ? 1 : mm(lineHeightMm * RUN_SCALE),
    transformOrigin: "0 0",
    transform: `translate(${mm(aligned.at)}, ${mm(middleMm)}) scale(${scaleX / RUN_SCALE}, ${1 / RUN_SCALE}) translate(${aligned.point}, -50%)`,
  };
}

/** The two rules of a crossing, inside its box, each at most half the box high. */
export function crossingStyle(thickness: number, heightMm: number, color: string): CSSProperties {
  const rule = `${mm(Math.min(thickness, heightMm / 2))} solid ${color}`;
  return { boxSizing: "border-box", borderTop: rule, borderBottom: rule };
}

/** A bar as long as the segment, centred on it, turned about its left middle point. */
export function lineStyle(anchor: Anchor, op: LineOp): CSSProperties {
  const dx = op.x2 - op.x1;
  const dy = op.y2 - op.y1;
  const degrees = (Math.atan2(dy, dx) * 180) / Math.PI;
  return {
    ...boxStyle(anchor, op.x1, op.y1 - op.thickness / 2, Math.hypot(dx, dy), op.thickness),
    background: op.color,
    ...(degrees !== 0 ? { transform: `rotate(${degrees}deg)`, transformOrigin: "0 50%" } : {}),
  };
}

/**
 * A field group: anchored at the field's origin, or over the whole surface; turned about the
 * origin. An anchored group reaches the origin by a transform, for the lettering's sake.
 */
export function fieldGroupStyle(field: FieldRender, anchored: boolean): CSSProperties {
  if (anchored) {
    const turn = isTurned(field.rotation) ? ` rotate(${field.rotation}deg)` : "";
    return {
      position: "absolute",
      left: 0,
      top: 0,
      width: 0,
      height: 0,
      pointerEvents: "none",
      transform: `translate(${mm(field.originX)}, ${mm(field.originY)})${turn}`,
      transformOrigin: "0 0",
    };
  }
  const place: CSSProperties = { position: "absolute", inset: 0, pointerEvents: "none" };
  if (!isTurned(field.rotation)) return place;
  return { ...place, transform: `rotate(${field.rotation}deg)`, transformOrigin: `${mm(field.originX)} ${mm(field.originY)}` };
}

/** A CSS url() whose value cannot end the function early, whatever the URL holds. */
export function cssUrl(url: string): string {
  return `url("${url.replace(/["\\\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}")`;
}

/** A box painted in the tint wherever the picture covers it. */
export function tintMaskStyle(url: string, tint: string): CSSProperties {
  const mask = cssUrl(url);
  return {
    background: tint,
    maskImage: mask,
    WebkitMaskImage: mask,
    maskPosition: "center",
    WebkitMaskPosition: "center",
    maskSize: "contain",
    WebkitMaskSize: "contain",
    maskRepeat: "no-repeat",
    WebkitMaskRepeat: "no-repeat",
  };
}

/** The page's style sheet may cap pictures at their container's width; an anchored group has none. */
export const containedPictureStyle: CSSProperties = {
  maxWidth: "none",
  maxHeight: "none",
  objectFit: "contain",
  display: "block",
  userSelect: "none",
};
