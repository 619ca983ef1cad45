import { memo } from "react";
import { rulerMarks } from "./ruler";

export interface RulerProps {
  orientation?: "horizontal" | "vertical";
  lengthMm: number;
  zoom?: number;
  pxPerMm?: number;
  highlight?: { startMm: number; endMm: number } | null;
  cursorMm?: number | null;
  /** px across the ruler. */
  thickness?: number;
  className?: string;
}

const NUMBER_GAP_PX = 3;
const TICK_COLOUR = "rgb(var(--pw-fg-subtle))";
const GUIDE = "rgb(var(--pw-guide))";

/** A millimetre ruler along the cheque; always laid out left to right, whatever the page's direction. */
export const Ruler = memo(function Ruler({ orientation = "horizontal", lengthMm, zoom = 1, pxPerMm = 96 / 25.4, highlight, cursorMm, thickness = 20, className }: RulerProps) {
  const marks = rulerMarks(lengthMm, zoom, pxPerMm, thickness);
  const long = Math.ceil(marks.lengthPx) + 1;
  const horizontal = orientation === "horizontal";
  // Ticks stand on the edge next to the cheque: the bottom of a top ruler, the end of a side ruler.
  const tickPath = marks.ticks
    .map(({ at, length }) => (horizontal ? `M${at} ${thickness}v${-length}` : `M${thickness} ${at}h${-length}`))
    .join("");
  const along = (mm: number) => Math.round(mm * marks.pxPerMm) + 0.5;
  const band = highlight && Number.isFinite(highlight.startMm) && Number.isFinite(highlight.endMm)
    ? { from: Math.min(highlight.startMm, highlight.endMm) * marks.pxPerMm, size: Math.abs(highlight.endMm - highlight.startMm) * marks.pxPerMm }
    : null;
  return (
    <svg
      aria-hidden="true"
      focusable="false"
      data-ruler={orientation}
      data-label-interval={marks.intervalMm}
      className={className}
      width={horizontal ? long : thickness}
      height={horizontal ? thickness : long}
      style={{ display: "block", direction: "ltr", overflow: "hidden" }}
    >
      {band && (
        <rect
          x={horizontal ? band.from : 0}
          y={horizontal ? 0 : band.from}
          width={horizontal ? band.size : thickness}
          height={horizontal ? thickness : band.size}
          style={{ fill: GUIDE, fillOpacity: 0.25 }}
        />
      )}
      <path d={tickPath} shapeRendering="crispEdges" style={{ stroke: TICK_COLOUR, strokeWidth: 1, fill: "none" }} />
      <g style={{ fill: "rgb(var(--pw-fg-muted))", fontFamily: "var(--pw-font-mono)", fontSize: 10 }}>
        {marks.labels.map(({ mm, at }) =>
          horizontal ? (
            <text key={mm} x={at + NUMBER_GAP_PX} y={10} data-mm={mm}>
              {mm}
            </text>
          ) : (
            // Turned to read upwards, ending 3 px below its tick.
            <text key={mm} transform={`translate(10 ${at + NUMBER_GAP_PX}) rotate(-90)`} textAnchor="end" data-mm={mm}>
              {mm}
            </text>
          ),
        )}
      </g>
      {cursorMm !== null && cursorMm !== undefined && Number.isFinite(cursorMm) && (
        <path
          d={horizontal ? `M${along(cursorMm)} 0v${thickness}` : `M0 ${along(cursorMm)}h${thickness}`}
          shapeRendering="crispEdges"
          data-ruler-cursor=""
          style={{ stroke: GUIDE, strokeWidth: 1 }}
        />
      )}
    </svg>
  );
});
