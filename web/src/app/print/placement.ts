/**
 * Where a cheque lands on the A4 sheet that carries it through the printer: at the top, centred
 * across, turned and scaled by the printer's profile about the corner that must stay put.
 * Millimetres throughout; the page's x runs right and y down.
 */
import type { PrinterProfile, PrintRotation, RegistrationCorner } from "../data/repos/printerProfiles";
import type { PrintAdjustment } from "../data/repos/printAdjustments";

export const A4_PAGE = { widthMm: 210, heightMm: 297 } as const;

export interface PagePlacement {
  pageWidthMm: number;
  pageHeightMm: number;
  translateXMm: number;
  translateYMm: number;
  /** Degrees clockwise. */
  rotation: PrintRotation;
  /** Fractions: 1 is 100 %. */
  scaleX: number;
  scaleY: number;
}

interface Point {
  x: number;
  y: number;
}

export function isQuarterTurn(rotation: PrintRotation): boolean {
  return rotation === 90 || rotation === 270;
}

/** A cheque vector turned clockwise by the rotation, in page directions. */
function turn(rotation: PrintRotation, x: number, y: number): Point {
  switch (rotation) {
    case 90:
      return { x: -y, y: x };
    case 180:
      return { x: -x, y: -y };
    case 270:
      return { x: y, y: -x };
    default:
      return { x, y };
  }
}

/** Brings the turned cheque's top-left back to the origin. */
function anchorOf(rotation: PrintRotation, w: number, h: number): Point {
  switch (rotation) {
    case 90:
      return { x: h, y: 0 };
    case 180:
      return { x: w, y: h };
    case 270:
      return { x: 0, y: w };
    default:
      return { x: 0, y: 0 };
  }
}

function cornerOf(registration: RegistrationCorner, w: number, h: number): Point {
  const right = registration === "top_right" || registration === "bottom_right";
  const bottom = registration === "bottom_left" || registration === "bottom_right";
  return { x: right ? w : 0, y: bottom ? h : 0 };
}

/**
 * The registration corner stays where it would be at 100 %, moved only by the offsets; the offsets
 * are page directions, added after turning and scaling.
 */
export function placeChequeOnPage(widthMm: number, heightMm: number, profile: PrinterProfile): PagePlacement {
  const { rotation } = profile;
  const sx = profile.scaleX / 100;
  const sy = profile.scaleY / 100;
  const turnedWidth = isQuarterTurn(rotation) ? heightMm : widthMm;
  const left = (A4_PAGE.widthMm - turnedWidth) / 2;
  const anchor = anchorOf(rotation, widthMm, heightMm);
  const corner = cornerOf(profile.registration, widthMm, heightMm);
  const turnedCorner = turn(rotation, corner.x, corner.y);
  const atFullSize = { x: left + anchor.x + turnedCorner.x, y: anchor.y + turnedCorner.y };
  const scaled = turn(rotation, corner.x * sx, corner.y * sy);
  return {
    pageWidthMm: A4_PAGE.widthMm,
    pageHeightMm: A4_PAGE.heightMm,
    translateXMm: atFullSize.x - scaled.x + profile.offsetXMm,
    translateYMm: atFullSize.y - scaled.y + profile.offsetYMm,
    rotation,
    scaleX: sx,
    scaleY: sy,
  };
}

/** The page position of a cheque point under a placement. */
export function mapChequePoint(placement: PagePlacement, x: number, y: number): Point {
  const turned = turn(placement.rotation, x * placement.scaleX, y * placement.scaleY);
  return { x: turned.x + placement.translateXMm, y: turned.y + placement.translateYMm };
}

/** For transform origin 0 0: the cheque's own millimetres onto the page. */
export function placementTransform(placement: PagePlacement): string {
  return (
    `translate(${placement.translateXMm}mm, ${placement.translateYMm}mm) ` +
    `rotate(${placement.rotation}deg) scale(${placement.scaleX}, ${placement.scaleY})`
  );
}

/** For transform origin 0 0: a template's correction, in cheque millimetres, before placement. */
export function adjustmentTransform(adjustment: PrintAdjustment): string {
  return (
    `translate(${adjustment.offsetXMm}mm, ${adjustment.offsetYMm}mm) ` +
    `scale(${adjustment.scaleX / 100}, ${adjustment.scaleY / 100})`
  );
}

/** Whether the cheque, turned by the rotation, fits on the page at 100 %. */
export function fitsOnA4(widthMm: number, heightMm: number, rotation: PrintRotation): boolean {
  return isQuarterTurn(rotation)
    ? heightMm <= A4_PAGE.widthMm && widthMm <= A4_PAGE.heightMm
    : widthMm <= A4_PAGE.widthMm && heightMm <= A4_PAGE.heightMm;
}

/**
 * The scale that makes a printed ruler of `nominal` mm measure `nominal`, in percent to two
 * decimals; null while the measurement is missing or not above 0. The ruler was measured on a
 * sheet printed at `printedAt` percent: the printer's own error is measured / nominal of that, so
 * the correction composes with it (a ruler measured on a corrected sheet corrects the correction).
 */
export function scaleFromRuler(measured: unknown, nominal = 100, printedAt = 100): number | null {
  if (typeof measured !== "number" || !Number.isFinite(measured) || measured <= 0) return null;
  if (!(nominal > 0) || !(printedAt > 0) || !Number.isFinite(printedAt)) return null;
  return Math.round(((printedAt * nominal) / measured) * 100) / 100;
}
