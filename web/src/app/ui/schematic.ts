// The template schematic: a cheque's paper and its field zones drawn in millimetres, for cards and
// pickers. Everything is sized from one unit, a two-hundredth of the cheque's longer side.

export type SchematicKind = "text" | "amount" | "date" | "image" | "line";

export interface SchematicField {
  xMm: number;
  yMm: number;
  wMm: number;
  hMm: number;
  rotation: number;
  kind: SchematicKind;
}

export interface SchematicInput {
  widthMm: number;
  heightMm: number;
  fields: readonly SchematicField[];
  keepClearMm?: number;
  label?: string;
  scanUrl?: string | null;
  scanOpacity?: number;
  scanSaturation?: number;
}

export interface SchematicRect {
  x: number;
  y: number;
  w: number;
  h: number;
  /** Degrees about the rectangle's centre. */
  rotation: number;
  kind: SchematicKind;
  fillOpacity: number;
  strokeOpacity: number;
  dashed: boolean;
}

export interface SchematicDrawing {
  w: number;
  h: number;
  unit: number;
  keepClear: { y: number; h: number } | null;
  fields: SchematicRect[];
  withScan: boolean;
}

/** Fill and outline opacity of the accent by kind: plain, then with a scan behind. */
const looks: Readonly<Record<SchematicKind, { fill: number; fillOnScan: number; stroke: number }>> = {
  text: { fill: 0.25, fillOnScan: 0.35, stroke: 0.7 },
  date: { fill: 0.25, fillOnScan: 0.35, stroke: 0.7 },
  amount: { fill: 0.4, fillOnScan: 0.5, stroke: 1 },
  image: { fill: 0, fillOnScan: 0, stroke: 1 },
  line: { fill: 0.6, fillOnScan: 1, stroke: 0 },
};

const finite = (value: number, fallback = 0) => (Number.isFinite(value) ? value : fallback);

export function schematicDrawing(input: SchematicInput): SchematicDrawing {
  const w = Math.max(1, finite(input.widthMm, 1));
  const h = Math.max(1, finite(input.heightMm, 1));
  const unit = Math.max(w, h) / 200;
  const withScan = !!input.scanUrl;
  const keep = Math.min(h, Math.max(0, finite(input.keepClearMm ?? 0)));
  const fields = input.fields.map((field): SchematicRect => {
    const look = looks[field.kind];
    // Tiny zones still show: at least two units each way, grown about their centre.
    const fw = Math.max(2 * unit, finite(field.wMm));
    const fh = Math.max(2 * unit, finite(field.hMm));
    return {
      x: finite(field.xMm) - (fw - finite(field.wMm)) / 2,
      y: finite(field.yMm) - (fh - finite(field.hMm)) / 2,
      w: fw,
      h: fh,
      rotation: finite(field.rotation),
      kind: field.kind,
      fillOpacity: withScan ? look.fillOnScan : look.fill,
      strokeOpacity: look.stroke,
      dashed: field.kind === "image",
    };
  });
  return { w, h, unit, keepClear: keep > 0 ? { y: h - keep, h: keep } : null, fields, withScan };
}
