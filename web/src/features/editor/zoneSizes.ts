/** The smallest and the default sizes of zones, per field type. */
import { boxesWidth } from "@/app/model/geometry";
import { defaultFieldZones } from "@/app/model/fields";
import type { BoxesOptions, Field, FieldType, Zone } from "@/app/model/template";
import { roundMm } from "./rounding";

export interface Size {
  w: number;
  h: number;
}

export function minZoneSize(type: FieldType): Size {
  switch (type) {
    case "image":
    case "crossing":
      return { w: 3, h: 3 };
    case "line":
      return { w: 3, h: 0.5 };
    default:
      return { w: 5, h: 3 };
  }
}

/** The width of a row of date boxes each 1 mm wide: narrower boxes cannot hold a digit. */
export function minDateBoxesWidth(boxes: Pick<BoxesOptions, "count" | "gap">): number {
  return roundMm(boxesWidth({ count: boxes.count, gap: boxes.gap, boxW: 1 }));
}

export function zoneMinimum(field: Pick<Field, "type" | "boxes">, zoneIndex: number): Size {
  const min = minZoneSize(field.type);
  if (field.type === "date_boxes" && field.boxes && zoneIndex === 0) {
    return { w: Math.max(min.w, minDateBoxesWidth(field.boxes)), h: min.h };
  }
  return min;
}

/** The size a new field of this type starts with. */
export function defaultZoneSize(type: FieldType): Size {
  const zone = defaultFieldZones[type];
  return { w: zone.w, h: zone.h };
}

/** The zone where it stands, at its type's default size. */
export function resetZoneSize(field: Pick<Field, "type">, zone: Zone): Zone {
  return { x: zone.x, y: zone.y, ...defaultZoneSize(field.type) };
}
