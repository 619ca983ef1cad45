import { useMemo } from "react";
import { boundsOf, fieldZoneBounds } from "@/app/model/geometry";
import type { Template } from "@/app/model/template";
import { EditorRuler } from "./EditorRuler";
import { gestureViewStore } from "./gestureViewStore";
import type { ZoneRef } from "./zoneRef";

/**
 * The two rulers, lined up with the sheet, with the live gesture's span or the selection's extent
 * highlighted. Its own component: the span changes every frame of a drag, the canvas must not.
 */
export function CanvasRulers({ template, selection, zoom, offsetX, offsetY }: { template: Template; selection: readonly ZoneRef[]; zoom: number; offsetX: number; offsetY: number }) {
  const span = gestureViewStore((s) => s.view?.span ?? null);
  const highlight = useMemo(() => {
    if (span) return { x: { startMm: span.x, endMm: span.x + span.w }, y: { startMm: span.y, endMm: span.y + span.h } };
    if (selection.length === 0) return null;
    const rects = template.fields.flatMap((f) => {
      const bounds = fieldZoneBounds(f);
      return bounds.filter((_, i) => selection.some((r) => r.fieldId === f.id && r.zoneIndex === i));
    });
    const b = boundsOf(rects);
    return b ? { x: { startMm: b.x, endMm: b.x + b.w }, y: { startMm: b.y, endMm: b.y + b.h } } : null;
  }, [span, template, selection]);
  return (
    <>
      <div className="tq-ruler-strip" data-ruler-strip="horizontal">
        <div style={{ transform: `translateX(${offsetX}px)` }}>
          <EditorRuler orientation="horizontal" lengthMm={template.widthMm} zoom={zoom} highlight={highlight?.x ?? null} />
        </div>
      </div>
      <div className="tq-ruler-strip" data-ruler-strip="vertical">
        <div style={{ transform: `translateY(${offsetY}px)` }}>
          <EditorRuler orientation="vertical" lengthMm={template.heightMm} zoom={zoom} highlight={highlight?.y ?? null} />
        </div>
      </div>
    </>
  );
}
