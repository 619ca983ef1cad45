/** Rotated coordinates shared by the stages that build a tilted rectangle. */
import { clampNumber } from "../../ui/numberText";
import type { Point, Quad } from "./types";

export interface Rotation {
  sin: number;
  cos: number;
}

export function rotation(angleDeg: number): Rotation {
  const a = (angleDeg * Math.PI) / 180;
  return { sin: Math.sin(a), cos: Math.cos(a) };
}

/** Coordinate along the tilted top side. */
export const along = (r: Rotation, x: number, y: number): number => x * r.cos + y * r.sin;
/** Coordinate across the tilted top side (downward). */
export const across = (r: Rotation, x: number, y: number): number => -x * r.sin + y * r.cos;

export function fromRotated(r: Rotation, alongValue: number, acrossValue: number): Point {
  return { x: alongValue * r.cos - acrossValue * r.sin, y: alongValue * r.sin + acrossValue * r.cos };
}

/** Two decimals; never -0, which would tell two equal results apart. */
export const roundTo2 = (value: number): number => Math.round(value * 100) / 100 + 0;

/** The rectangle between the four rotated offsets, back in picture coordinates, clamped into [0, W] × [0, H]. */
export function rectangleCorners(
  r: Rotation,
  sides: { top: number; right: number; bottom: number; left: number },
  W: number,
  H: number,
): Quad {
  const corner = (a: number, c: number): Point => {
    const p = fromRotated(r, a, c);
    return { x: clampNumber(p.x, 0, W), y: clampNumber(p.y, 0, H) };
  };
  return [
    corner(sides.left, sides.top),
    corner(sides.right, sides.top),
    corner(sides.right, sides.bottom),
    corner(sides.left, sides.bottom),
  ];
}
