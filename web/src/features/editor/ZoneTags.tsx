import { isTurned } from "@/app/model/geometry";
import type { Template } from "@/app/model/template";
import type { ChequeRender } from "@/app/render/types";
import { fieldPivot } from "./angles";
import { zoneFlowSegments, zoneLetter } from "./canvasMath";
import { fieldTextDirection } from "./warnings";
import type { ZoneRef } from "./zoneRef";

/** Letters on the zones of each selected field with several zones, and its flow arrows. */
export function ZoneTags({ template, render, selection, letters }: { template: Template; render: ChequeRender; selection: readonly ZoneRef[]; letters: string }) {
  const ids = new Set(selection.map((r) => r.fieldId));
  return (
    <>
      {template.fields
        .filter((f) => ids.has(f.id) && !f.hidden && f.zones.length > 1)
        .map((field) => {
          const rtl = fieldTextDirection(field, render.fields.find((r) => r.fieldId === field.id)) === "rtl";
          const pivot = fieldPivot(field);
          const turn = isTurned(field.rotation) ? { transform: `rotate(${field.rotation}deg)`, transformOrigin: `${pivot.x}mm ${pivot.y}mm` } : {};
          return (
            <div key={field.id} className="tq-flow" data-flow-field={field.id} style={{ position: "absolute", inset: 0, pointerEvents: "none", ...turn }}>
              {field.zones.map((zone, i) => (
                <span
                  key={i}
                  className="tq-tag"
                  data-tag-zone={i}
                  data-side={rtl ? "right" : "left"}
                  style={{ left: `${rtl ? zone.x + zone.w : zone.x}mm`, top: `${zone.y}mm` }}
                >
                  {zoneLetter(letters, i)}
                </span>
              ))}
              {field.fit.wrapZones && (
                <svg className="tq-flow-arrows" width={`${template.widthMm}mm`} height={`${template.heightMm}mm`} viewBox={`0 0 ${template.widthMm} ${template.heightMm}`}>
                  {zoneFlowSegments(field.zones, rtl).map((s, i) => (
                    <line key={i} x1={s.from.x} y1={s.from.y} x2={s.to.x} y2={s.to.y} />
                  ))}
                </svg>
              )}
            </div>
          );
        })}
    </>
  );
}
