import { memo, useId } from "react";
import { isTurned } from "../model/geometry";
import { schematicDrawing, type SchematicInput } from "./schematic";

export interface TemplateSchematicViewProps extends SchematicInput {
  className?: string;
}

const ACCENT = "rgb(var(--pw-accent))";
const PAPER = "rgb(var(--pw-paper))";

/** A cheque drawn as its paper and field zones, scaled to fit its box. */
export const TemplateSchematicView = memo(function TemplateSchematicView(props: TemplateSchematicViewProps) {
  const { label, scanUrl, scanOpacity = 0.75, scanSaturation = 0.7, className } = props;
  const ids = useId().replace(/[^a-zA-Z0-9_-]/g, "");
  const drawing = schematicDrawing(props);
  const { w, h, unit: u } = drawing;
  const paper = { x: u / 2, y: u / 2, width: w - u, height: h - u, rx: 2 * u };
  return (
    <svg
      viewBox={`0 0 ${w} ${h}`}
      preserveAspectRatio="xMidYMid meet"
      className={className}
      role={label ? "img" : undefined}
      aria-label={label || undefined}
      aria-hidden={label ? undefined : true}
      focusable="false"
      data-schematic=""
    >
      <defs>
        <clipPath id={`${ids}-paper`}>
          <rect {...paper} />
        </clipPath>
        <pattern id={`${ids}-hatch`} patternUnits="userSpaceOnUse" width={6 * u} height={6 * u} patternTransform="rotate(45)">
          <line x1={0} y1={0} x2={0} y2={6 * u} style={{ stroke: "rgb(var(--pw-fg-subtle))", strokeWidth: u, strokeOpacity: 0.5 }} />
        </pattern>
      </defs>
      <rect {...paper} style={{ fill: PAPER, stroke: "rgb(var(--pw-border-strong))", strokeWidth: u }} />
      {scanUrl && (
        <image
          href={scanUrl}
          x={0}
          y={0}
          width={w}
          height={h}
          preserveAspectRatio="xMidYMid slice"
          clipPath={`url(#${ids}-paper)`}
          data-screen-only=""
          style={{ opacity: `calc(${scanOpacity} * var(--pw-paper-dim))`, filter: `saturate(${scanSaturation})` }}
        />
      )}
      {drawing.keepClear && <rect x={0} y={drawing.keepClear.y} width={w} height={drawing.keepClear.h} clipPath={`url(#${ids}-paper)`} style={{ fill: `url(#${ids}-hatch)` }} />}
      {drawing.fields.map((field, index) => {
        const transform = isTurned(field.rotation) ? `rotate(${field.rotation} ${field.x + field.w / 2} ${field.y + field.h / 2})` : undefined;
        const box = { x: field.x, y: field.y, width: field.w, height: field.h, rx: u };
        return (
          <g key={index} transform={transform} data-kind={field.kind}>
            {drawing.withScan && <rect {...box} style={{ fill: "none", stroke: PAPER, strokeWidth: 2.6 * u }} />}
            <rect
              {...box}
              style={{
                fill: field.fillOpacity > 0 ? ACCENT : "none",
                fillOpacity: field.fillOpacity,
                stroke: field.strokeOpacity > 0 ? ACCENT : "none",
                strokeOpacity: field.strokeOpacity,
                strokeWidth: u / 2,
                strokeDasharray: field.dashed ? `${2 * u} ${u}` : undefined,
              }}
            />
          </g>
        );
      })}
    </svg>
  );
});
