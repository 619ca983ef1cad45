/**
 * What the canvas draws over the cheque while a gesture runs or just after a handle key: ghosts of
 * where things were, alignment guides, the measurement bubble and the angle readout. Everything
 * sits on the sheet in millimetres and keeps its screen size through `--tq-px` and `--tq-zoom`.
 */
import type { CSSProperties, ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { boundsOf, fieldZoneBounds } from "@/app/model/geometry";
import type { Field, Zone } from "@/app/model/template";
import { fieldPivot, formatAngle, rotateVector, zoneCss, type Point } from "./angles";
import { announceMeasure, formatMeasure, handleGeometry, PX_PER_MM } from "./canvasMath";
import { editorStore } from "./editorStore";
import type { GestureMeasure, GestureView } from "./gestures";
import { gestureViewStore, type KeyFeedback } from "./gestureViewStore";
import { HANDLE_ANCHORS, isCorner } from "./resize";
import type { Guide } from "./snapping";
import { refExists } from "./zoneEdit";
import { clampNumber } from "@/app/ui/numberText";

const px = (n: number) => `calc(${n} * var(--tq-px))`;

interface Frame {
  zoom: number;
  widthMm: number;
  heightMm: number;
}

/** Screen pixels in mm at this zoom. */
const pxMm = (n: number, zoom: number) => n / (PX_PER_MM * zoom);

export interface MeasureBubbleProps extends Frame {
  measure: GestureMeasure;
  at: Point;
  offsetPx: number;
  dir: "ltr" | "rtl";
}

export function MeasureBubble({ measure, at, offsetPx, dir, zoom, widthMm, heightMm }: MeasureBubbleProps) {
  const { t } = useTranslation("editor");
  const unit = t("units.mm", { ns: "common" });
  let body: ReactNode;
  switch (measure.kind) {
    case "size":
      body = <bdi dir="ltr">{`${formatMeasure(measure.w)} × ${formatMeasure(measure.h)} ${unit}`}</bdi>;
      break;
    case "side":
      body = (
        <>
          {measure.axis === "y" ? "↕" : "↔"} <bdi dir="ltr">{formatMeasure(measure.value)}</bdi> {unit}
        </>
      );
      break;
    case "position":
      body = (
        <>
          {t("handles.x")} <bdi dir="ltr">{formatMeasure(measure.x)}</bdi> · {t("handles.y")} <bdi dir="ltr">{formatMeasure(measure.y)}</bdi> {unit}
        </>
      );
      break;
    case "angle":
      body = <bdi dir="ltr">{formatAngle(measure.deg)}</bdi>;
      break;
  }
  const x = clampNumber(at.x, pxMm(70, zoom), widthMm - pxMm(70, zoom));
  const y = clampNumber(at.y + pxMm(offsetPx, zoom), pxMm(-32, zoom), heightMm + pxMm(12, zoom));
  return (
    <div className="tq-bubble" dir={dir} data-measure={measure.kind} style={{ left: `${x}mm`, top: `${y}mm` }}>
      {body}
    </div>
  );
}

export interface AngleReadoutProps extends Frame {
  zone: Zone;
  pivot: Point;
  deg: number;
  snapped: boolean;
  at: Point;
  offsetPx: number;
  above?: boolean;
}

export function AngleReadout({ zone, pivot, deg, snapped, at, offsetPx, zoom, widthMm, heightMm, above = false }: AngleReadoutProps) {
  const x = clampNumber(at.x, pxMm(70, zoom), widthMm - pxMm(70, zoom));
  const y = above
    ? clampNumber(at.y + pxMm(offsetPx, zoom), pxMm(-12, zoom), heightMm + pxMm(32, zoom))
    : clampNumber(at.y + pxMm(offsetPx, zoom), pxMm(-32, zoom), heightMm + pxMm(12, zoom));
  const length = Math.max(24, 1.6 * Math.hypot(zone.w, zone.h));
  return (
    <>
      {snapped && (
        <div
          className="tq-angle-guide"
          style={{ left: `${pivot.x - length / 2}mm`, top: `${pivot.y}mm`, width: `${length}mm`, transform: `rotate(${deg - 90}deg)` }}
        />
      )}
      <div className="tq-bubble" data-measure="angle" data-above={above ? "" : undefined} style={{ left: `${x}mm`, top: `${y}mm` }}>
        <bdi dir="ltr">{formatAngle(deg)}</bdi>
      </div>
    </>
  );
}

export function GuideLine({ guide }: { guide: Guide }) {
  const vertical = guide.axis === "x";
  const line: CSSProperties = vertical
    ? { left: `${guide.at}mm`, top: `calc(${guide.from}mm - ${px(12)})`, height: `calc(${guide.to - guide.from}mm + ${px(24)})` }
    : { top: `${guide.at}mm`, left: `calc(${guide.from}mm - ${px(12)})`, width: `calc(${guide.to - guide.from}mm + ${px(24)})` };
  return (
    <>
      <div className="tq-guide" data-axis={guide.axis} style={line} />
      {guide.ticks.map((tick) => (
        <div
          key={tick}
          className="tq-guide-tick"
          style={vertical ? { left: `${guide.at}mm`, top: `${tick}mm` } : { left: `${tick}mm`, top: `${guide.at}mm` }}
        />
      ))}
    </>
  );
}

export interface GestureOverlayProps extends Frame {
  dir: "ltr" | "rtl";
}

/** The live gesture's ghosts, guides and readout, clipped 32 screen px beyond the cheque. */
export function GestureOverlay({ zoom, dir, widthMm, heightMm }: GestureOverlayProps) {
  const view = gestureViewStore((s) => s.view);
  if (!view) return null;
  const frame = { zoom, widthMm, heightMm };
  return (
    <div className="tq-overlay" data-gesture={view.kind}>
      {view.ghosts.map((ghost, i) => (
        <div key={i} className="tq-ghost" style={{ position: "absolute", ...zoneCss(ghost.zone, ghost.rotation, ghost.pivot) }} />
      ))}
      {view.guides.map((guide, i) => (
        <GuideLine key={i} guide={guide} />
      ))}
      <LiveReadout view={view} dir={dir} {...frame} />
    </div>
  );
}

function LiveReadout({ view, dir, ...frame }: { view: GestureView; dir: "ltr" | "rtl" } & Frame) {
  if (view.kind === "rotate") {
    return <AngleReadout zone={view.zone} pivot={view.pivot} deg={view.rotation} snapped={view.snapped} at={view.pointer} offsetPx={19} {...frame} />;
  }
  const offset = view.kind === "move" ? 22 : handleGeometry(view.zone.w * PX_PER_MM * frame.zoom, view.zone.h * PX_PER_MM * frame.zoom).d / 2 + 13;
  return <MeasureBubble measure={view.measure} at={view.pointer} offsetPx={offset} dir={dir} {...frame} />;
}

interface KeyReadoutData {
  measure: GestureMeasure;
  at: Point;
  offsetPx: number;
  knob: boolean;
  zone: Zone;
  pivot: Point;
}

/** Where and what the readout of the last handle or knob key shows. */
export function keyReadout(key: KeyFeedback, field: Field, zoom: number): KeyReadoutData | null {
  const zone = field.zones[key.ref.zoneIndex];
  if (!zone) return null;
  const pivot = fieldPivot(field);
  const g = handleGeometry(zone.w * PX_PER_MM * zoom, zone.h * PX_PER_MM * zoom);
  const turn = (p: Point): Point => {
    const v = rotateVector(p.x - pivot.x, p.y - pivot.y, field.rotation);
    return { x: pivot.x + v.x, y: pivot.y + v.y };
  };
  if (key.handle === "rotate") {
    const at = turn({ x: zone.x + zone.w / 2, y: zone.y - pxMm(g.stem, zoom) });
    return { measure: { kind: "angle", deg: field.rotation }, at, offsetPx: -16, knob: true, zone, pivot };
  }
  const [fx, fy] = HANDLE_ANCHORS[key.handle];
  const measure: GestureMeasure = isCorner(key.handle)
    ? { kind: "size", w: zone.w, h: zone.h }
    : key.handle === "n" || key.handle === "s"
      ? { kind: "side", axis: "y", value: zone.h }
      : { kind: "side", axis: "x", value: zone.w };
  return { measure, at: turn({ x: zone.x + fx * zone.w, y: zone.y + fy * zone.h }), offsetPx: g.d / 2 + 13, knob: false, zone, pivot };
}

/** The readout after a keyboard step (no pointer gesture live), and its spoken text. */
export function KeyboardReadout({ zoom, dir, widthMm, heightMm }: GestureOverlayProps) {
  const { t } = useTranslation("editor");
  const view = gestureViewStore((s) => s.view);
  const key = gestureViewStore((s) => s.key);
  const template = editorStore((s) => s.template);
  const selection = editorStore((s) => s.selection);
  const dragging = editorStore((s) => s.dragging);
  const frame = { zoom, widthMm, heightMm };
  let shown: ReactNode = null;
  let spoken = "";
  if (!view && template) {
    const field = key ? template.fields.find((f) => f.id === key.ref.fieldId) : undefined;
    const data = key && field && refExists(template, key.ref) ? keyReadout(key, field, zoom) : null;
    if (data) {
      spoken = announceMeasure(data.measure, (k, v) => t(k, v));
      shown =
        data.measure.kind === "angle" ? (
          <AngleReadout zone={data.zone} pivot={data.pivot} deg={data.measure.deg} snapped={false} at={data.at} offsetPx={data.offsetPx} above {...frame} />
        ) : (
          <MeasureBubble measure={data.measure} at={data.at} offsetPx={data.offsetPx} dir={dir} {...frame} />
        );
    } else if (dragging && selection.length > 0) {
      const rects = template.fields.flatMap((f) => {
        const bounds = fieldZoneBounds(f);
        return f.zones.flatMap((zone, i) => (selection.some((r) => r.fieldId === f.id && r.zoneIndex === i) ? [{ own: zone, drawn: bounds[i]! }] : []));
      });
      const own = boundsOf(rects.map((r) => r.own));
      const drawn = boundsOf(rects.map((r) => r.drawn));
      if (own && drawn) {
        const measure: GestureMeasure = { kind: "position", x: own.x, y: own.y };
        spoken = announceMeasure(measure, (k, v) => t(k, v));
        shown = <MeasureBubble measure={measure} at={{ x: drawn.x + drawn.w / 2, y: drawn.y + drawn.h }} offsetPx={14} dir={dir} {...frame} />;
      }
    }
  }
  return (
    <>
      {shown && <div className="tq-overlay">{shown}</div>}
      <div className="sr-only" aria-live="polite" data-canvas-announce="">
        {spoken}
      </div>
    </>
  );
}
