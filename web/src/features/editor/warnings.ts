/**
 * Which fields will not print well: text that overflows its zone even at the smallest size,
 * zones reaching into a keep-clear area, and fields sticking out past the cheque's edge.
 * Derived afresh from the template and its render with the editor's sample data; never stored,
 * never blocking.
 */
import { isFieldOffCheque, keepClearOverlaps, type Rect } from "@/app/model/geometry";
import type { TextDirection } from "@/app/model/language";
import type { Field, FieldAlign, Template, Zone } from "@/app/model/template";
import type { ChequeRender, FieldRender, TextOp } from "@/app/render/types";
import { roundTo } from "./rounding";
import { zoneKey } from "./zoneRef";

export interface OverflowWarning {
  /** The zone that overflows most. */
  zoneIndex: number;
  /** By how much, to a tenth of a millimetre; 0 when no line tells. */
  mm: number;
  /** Where the text would run beside that zone. */
  spill: Rect[];
}

export interface EditorWarnings {
  overflow: Map<string, OverflowWarning>;
  keepClearZones: Set<string>;
  /** Each once, in the order first met. */
  keepClearFields: string[];
  outOfBounds: Set<string>;
}

export function fieldTextDirection(field: Pick<Field, "dir" | "lang">, fieldRender: FieldRender | undefined): TextDirection {
  const byLanguage: TextDirection = field.lang === "ar" ? "rtl" : "ltr";
  switch (field.dir) {
    case "lang":
      return byLanguage;
    case "ltr":
    case "rtl":
      return field.dir;
    case "auto":
      return fieldRender?.ops.find((op): op is TextOp => op.kind === "text")?.dir ?? byLanguage;
  }
}

/** A text anchored to one side runs out of the other; a centred one runs out of both by half. */
export function spillRects(zone: Zone, mm: number, direction: TextDirection, align: FieldAlign): Rect[] {
  if (!(mm > 0)) return [];
  const right = zone.x + zone.w;
  if (align === "center") {
    return [
      { x: zone.x - mm / 2, y: zone.y, w: mm / 2, h: zone.h },
      { x: right, y: zone.y, w: mm / 2, h: zone.h },
    ];
  }
  const anchoredLeft = align === "left" || (align !== "right" && (align === "start") === (direction === "ltr"));
  return anchoredLeft ? [{ x: right, y: zone.y, w: mm, h: zone.h }] : [{ x: zone.x - mm, y: zone.y, w: mm, h: zone.h }];
}

export function overflowWarning(field: Field, fieldRender: FieldRender | undefined): OverflowWarning | undefined {
  if (!fieldRender?.overflow) return undefined;
  const fit = fieldRender.fit;
  let winner: { zoneIndex: number; over: number } | null = null;
  fit?.zones.forEach((fitted, zoneIndex) => {
    const zone = field.zones[zoneIndex];
    if (!zone || fitted.lines.length === 0) return;
    const widest = Math.max(...fitted.lines.map((line) => line.widthMm));
    const over = Math.max(0, widest * fit.scaleX - zone.w);
    // On equal values the later zone wins.
    if (winner === null || over >= winner.over) winner = { zoneIndex, over };
  });
  const chosen: { zoneIndex: number; over: number } = winner ?? { zoneIndex: Math.max(0, field.zones.length - 1), over: 0 };
  const mm = roundTo(chosen.over, 1);
  const zone = field.zones[chosen.zoneIndex];
  return {
    zoneIndex: chosen.zoneIndex,
    mm,
    spill: zone ? spillRects(zone, mm, fieldTextDirection(field, fieldRender), field.align) : [],
  };
}

export function emptyEditorWarnings(): EditorWarnings {
  return { overflow: new Map(), keepClearZones: new Set(), keepClearFields: [], outOfBounds: new Set() };
}

/** The render holds visible fields only, so a hidden field never overflows; it can still stick out. */
export function computeEditorWarnings(template: Template | null, render: ChequeRender | null): EditorWarnings {
  const warnings = emptyEditorWarnings();
  if (!template) return warnings;
  const renders = new Map((render?.fields ?? []).map((fieldRender) => [fieldRender.fieldId, fieldRender]));
  for (const field of template.fields) {
    const overflow = overflowWarning(field, renders.get(field.id));
    if (overflow) warnings.overflow.set(field.id, overflow);
    if (isFieldOffCheque(field, template.widthMm, template.heightMm)) warnings.outOfBounds.add(field.id);
  }
  for (const overlap of keepClearOverlaps(template)) {
    warnings.keepClearZones.add(zoneKey(overlap));
    if (!warnings.keepClearFields.includes(overlap.fieldId)) warnings.keepClearFields.push(overlap.fieldId);
  }
  return warnings;
}
