/**
 * How the designer's edits change fields and zones: rounding and minimum sizes of stored zones,
 * the refit of date boxes, keeping a turned field's other zones in place when its first zone
 * changes, moving and aligning selected zones. Every function returns new values.
 */
import { boundsOf, boxesWidth, isTurned } from "@/app/model/geometry";
import type { BoxesOptions, Field, Template, Zone } from "@/app/model/template";
import { rotateVector, zoneCentre } from "./angles";
import { roundMm, roundTo } from "./rounding";
import { sameZoneRef, type ZoneRef } from "./zoneRef";

/** The smallest width or height a stored zone may have. */
export const MIN_ZONE_MM = 0.5;
const MIN_BOX_MM = 1;
const WIDTH_CHANGE_MM = 0.000001;

export function normaliseZone(zone: Zone): Zone {
  return {
    x: roundMm(zone.x),
    y: roundMm(zone.y),
    w: Math.max(MIN_ZONE_MM, roundMm(zone.w)),
    h: Math.max(MIN_ZONE_MM, roundMm(zone.h)),
  };
}

/** The boxes spread over `width`: each at least 1 mm, so the row may come out wider than asked. */
export function fitDateBoxes(boxes: BoxesOptions, width: number): { boxes: BoxesOptions; width: number } {
  const n = Math.max(1, boxes.count);
  const boxW = Math.max(MIN_BOX_MM, roundTo((width - (n - 1) * boxes.gap) / n, 4));
  const fitted = { ...boxes, boxW };
  return { boxes: fitted, width: roundMm(boxesWidth({ ...fitted, count: n })) };
}

/**
 * The field with one zone replaced. The field turns about its first zone's centre, so when that
 * zone changes on a turned field the other zones are shifted to stay where they stand on the
 * cheque. A zone index that does not exist leaves the field as it is.
 */
export function replaceZone(field: Field, zoneIndex: number, zone: Zone): Field {
  const old = field.zones[zoneIndex];
  if (!old) return field;
  let next = normaliseZone(zone);
  let boxes = field.boxes;
  if (field.type === "date_boxes" && field.boxes && zoneIndex === 0 && Math.abs(next.w - old.w) > WIDTH_CHANGE_MM) {
    const fitted = fitDateBoxes(field.boxes, next.w);
    next = { ...next, w: fitted.width };
    boxes = fitted.boxes;
  }
  let zones = field.zones.map((z, i) => (i === zoneIndex ? next : z));
  if (zoneIndex === 0 && zones.length >= 2 && isTurned(field.rotation)) {
    const before = zoneCentre(old);
    const after = zoneCentre(next);
    const u = { x: after.x - before.x, y: after.y - before.y };
    const r = rotateVector(u.x, u.y, -field.rotation);
    const dx = roundMm(u.x - r.x);
    const dy = roundMm(u.y - r.y);
    if (dx !== 0 || dy !== 0) {
      zones = zones.map((z, i) => (i === 0 ? z : { ...z, x: roundMm(z.x + dx), y: roundMm(z.y + dy) }));
    }
  }
  return boxes === field.boxes ? { ...field, zones } : { ...field, zones, boxes };
}

export function replaceFieldIn(template: Template, fieldId: string, update: (field: Field) => Field): Template {
  return { ...template, fields: template.fields.map((field) => (field.id === fieldId ? update(field) : field)) };
}

export function zoneAt(template: Template, ref: ZoneRef): Zone | undefined {
  return template.fields.find((field) => field.id === ref.fieldId)?.zones[ref.zoneIndex];
}

/** Whether a ref still names a zone of the template. */
export function refExists(template: Template, ref: ZoneRef): boolean {
  return zoneAt(template, ref) !== undefined;
}

/** The ids of the fields the selection touches, each once, in template order. */
export function selectedFieldIds(template: Template, selection: readonly ZoneRef[]): Set<string> {
  const ids = new Set(selection.map((ref) => ref.fieldId));
  return new Set(template.fields.filter((field) => ids.has(field.id)).map((field) => field.id));
}

export function allZoneRefs(field: Pick<Field, "id" | "zones">): ZoneRef[] {
  return field.zones.map((_, zoneIndex) => ({ fieldId: field.id, zoneIndex }));
}

/**
 * Selected zones of unlocked fields moved by (dx, dy). A turned field with several zones moves
 * whole when any of its zones is selected, since its zones turn together about the first one.
 */
export function moveZones(template: Template, selection: readonly ZoneRef[], dx: number, dy: number): Template {
  return {
    ...template,
    fields: template.fields.map((field) => {
      if (field.locked) return field;
      const selected = field.zones.map((_, zoneIndex) => selection.some((ref) => sameZoneRef(ref, { fieldId: field.id, zoneIndex })));
      if (!selected.some(Boolean)) return field;
      const whole = field.zones.length > 1 && isTurned(field.rotation);
      return {
        ...field,
        zones: field.zones.map((zone, i) =>
          whole || selected[i] ? { ...zone, x: roundMm(zone.x + dx), y: roundMm(zone.y + dy) } : zone,
        ),
      };
    }),
  };
}

export type AlignMode = "left" | "right" | "hcenter" | "top" | "bottom" | "vcenter";

/**
 * Selected zones of unlocked fields lined up on the cheque (one zone) or on the bounds of all
 * selected zones, locked ones included. The field's turn is not considered.
 */
export function alignZones(template: Template, selection: readonly ZoneRef[], mode: AlignMode): Template {
  const resolved = selection.map((ref) => zoneAt(template, ref)).filter((zone): zone is Zone => zone !== undefined);
  if (resolved.length === 0) return template;
  const reference =
    resolved.length === 1 ? { x: 0, y: 0, w: template.widthMm, h: template.heightMm } : (boundsOf(resolved) as NonNullable<ReturnType<typeof boundsOf>>);
  const right = reference.x + reference.w;
  const bottom = reference.y + reference.h;
  const place = (zone: Zone): Zone => {
    switch (mode) {
      case "left":
        return { ...zone, x: reference.x };
      case "right":
        return { ...zone, x: roundMm(right - zone.w) };
      case "hcenter":
        return { ...zone, x: roundMm((reference.x + right - zone.w) / 2) };
      case "top":
        return { ...zone, y: reference.y };
      case "bottom":
        return { ...zone, y: roundMm(bottom - zone.h) };
      case "vcenter":
        return { ...zone, y: roundMm((reference.y + bottom - zone.h) / 2) };
    }
  };
  return {
    ...template,
    fields: template.fields.map((field) => {
      if (field.locked) return field;
      if (!selection.some((ref) => ref.fieldId === field.id)) return field;
      return {
        ...field,
        zones: field.zones.map((zone, zoneIndex) =>
          selection.some((ref) => sameZoneRef(ref, { fieldId: field.id, zoneIndex })) ? place(zone) : zone,
        ),
      };
    }),
  };
}
