/**
 * The inline styles of the HTML cheque surface, as plain functions of the render model. Lengths
 * are CSS millimetres and font sizes points, so a page printed at 96 px per inch puts every mark
 * where the render model says; nothing depends on a style sheet, so the print page needs none.
 */
import type { CSSProperties } from "react";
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

export function fontStyle(font: FieldFont): CSSProperties {
  return {
    fontFamily: cssFontFamily(font.family),
    fontSize: `${font.sizePt}pt`,
    fontWeight: printWeight(font.weight),
    color: font.color,
    ...(font.letterSpacing !== 0 ? { letterSpacing: `${font.letterSpacing}pt` } : {}),
  };
}

const justify: Record<PhysicalAlign, CSSProperties["justifyContent"]> = {
  left: "flex-start",
  center: "center",
  right: "flex-end",
};

/** Glyphs are condensed about the edge they are aligned to, so that edge stays put. */
const scaleOrigin: Record<PhysicalAlign, string> = {
  left: "left center",
  center: "center",
  right: "right center",
};

/** A text line's box: a left-to-right row that centres its run vertically and aligns it. */
export function textRowStyle(align: PhysicalAlign): CSSProperties {
  return { display: "flex", direction: "ltr", alignItems: "center", justifyContent: justify[align] };
}

export function textRunStyle(font: FieldFont, heightMm: number, align: PhysicalAlign, scaleX: number): CSSProperties {
  return {
    ...fontStyle(font),
    whiteSpace: "pre",
    lineHeight: mm(heightMm),
    ...(scaleX !== 1 ? { transform: `scaleX(${scaleX})`, transformOrigin: scaleOrigin[align] } : {}),
  };
}

/** Centres one span in its box. */
export const centredStyle: CSSProperties = { display: "flex", alignItems: "center", justifyContent: "center" };

/** The two rules of a crossing, inside its box, each at most half the box high. */
export function crossingStyle(thickness: number, heightMm: number, color: string): CSSProperties {
  const rule = `${mm(Math.min(thickness, heightMm / 2))} solid ${color}`;
  return { ...centredStyle, boxSizing: "border-box", borderTop: rule, borderBottom: rule };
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

/** A field group: anchored at the field's origin, or over the whole surface; turned about the origin. */
export function fieldGroupStyle(field: FieldRender, anchored: boolean): CSSProperties {
  const place: CSSProperties = anchored
    ? { position: "absolute", left: mm(field.originX), top: mm(field.originY), width: 0, height: 0 }
    : { position: "absolute", inset: 0 };
  if (field.rotation === 0) return { ...place, pointerEvents: "none" };
  const origin = anchored ? "0 0" : `${mm(field.originX)} ${mm(field.originY)}`;
  return { ...place, pointerEvents: "none", transform: `rotate(${field.rotation}deg)`, transformOrigin: origin };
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
