import type { CSSProperties } from "react";
import { mm } from "../cheque/surfaceStyles";
import { cornerMark } from "./printSheets";

const { sizeMm: MARK_MM, insetMm: INSET_MM, strokeMm: STROKE_MM } = cornerMark;
const STROKE = `${mm(STROKE_MM)} solid #000000`;

/** One L-shaped corner mark; `right` and `bottom` say which corner. */
function markStyle(widthMm: number, heightMm: number, right: boolean, bottom: boolean): CSSProperties {
  const far = MARK_MM + INSET_MM + STROKE_MM;
  return {
    position: "absolute",
    left: mm(right ? widthMm - far : INSET_MM),
    top: mm(bottom ? heightMm - far : INSET_MM),
    width: mm(MARK_MM),
    height: mm(MARK_MM),
    // The stroke lies outside the 6 mm box, so every mark's outer edges are exactly 3 mm inside the
    // page whatever the page's style sheet says about box sizing.
    boxSizing: "content-box",
    ...(right ? { borderRight: STROKE } : { borderLeft: STROKE }),
    ...(bottom ? { borderBottom: STROKE } : { borderTop: STROKE }),
  };
}

const corners = [
  [false, false],
  [true, false],
  [false, true],
  [true, true],
] as const;

/** The alignment test's corner marks, drawn on the paper itself to show where the printer prints. */
export function PageMarks({ widthMm, heightMm }: { widthMm: number; heightMm: number }) {
  return (
    <div data-page-marks={`${widthMm}x${heightMm}`} style={{ position: "absolute", inset: 0, pointerEvents: "none" }}>
      {corners.map(([right, bottom]) => (
        <div key={`${right}-${bottom}`} style={markStyle(widthMm, heightMm, right, bottom)} />
      ))}
    </div>
  );
}
