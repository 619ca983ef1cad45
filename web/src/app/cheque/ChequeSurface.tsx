/**
 * One cheque's render drawn as HTML at its true size: the print page, the designer's canvas and
 * every preview draw through this component, so what the user sees is what prints.
 */
import type { CSSProperties, ReactNode } from "react";
import { tintedImageKey, type ImageUrlMap } from "../images";
import type { BoxesOp, ChequeRender, CrossingOp, FieldRender, ImageOp, RenderOp, TextOp } from "../render/types";
import { printWeight } from "../render/fontCatalogue";
import { joinClasses } from "../theme/classes";
import { runText } from "./textRun";
import {
  boxStyle,
  containedPictureStyle,
  crossingStyle,
  fieldGroupStyle,
  letteringBoxStyle,
  lineStyle,
  mm,
  NO_ANCHOR,
  runStyle,
  tintMaskStyle,
  type Anchor,
} from "./surfaceStyles";

export type SurfaceMode = "print" | "editor" | "preview";

export interface ChequeSurfaceProps {
  render: ChequeRender;
  /** Asset id → URL; on the print page also the tinted pictures under their tinted keys. */
  imageUrls: ImageUrlMap;
  mode: SurfaceMode;
  /** Not used in print mode. */
  className?: string;
  /** The template's scan, shown behind the fields; never printed. */
  backgroundUrl?: string | null;
  backgroundOpacity?: number;
  /** Drawn over the fields (the designer's handles and keep-clear areas); never printed. */
  children?: ReactNode;
}

export function ChequeSurface({
  render,
  imageUrls,
  mode,
  className,
  backgroundUrl = null,
  backgroundOpacity = 1,
  children,
}: ChequeSurfaceProps) {
  const onScreen = mode !== "print";
  const style: CSSProperties = {
    position: "relative",
    width: mm(render.widthMm),
    height: mm(render.heightMm),
    // Fields dragged past the edge in the designer stay visible there.
    overflow: mode === "editor" ? "visible" : "hidden",
    flex: "none",
  };
  return (
    <div
      dir="ltr"
      data-cheque-surface={mode}
      className={onScreen ? joinClasses("bg-paper shadow", className) : undefined}
      style={style}
    >
      {onScreen && backgroundUrl ? (
        <img
          src={backgroundUrl}
          alt=""
          draggable={false}
          data-cheque-background=""
          style={{
            position: "absolute",
            inset: 0,
            width: "100%",
            height: "100%",
            maxWidth: "none",
            opacity: backgroundOpacity,
            pointerEvents: "none",
            userSelect: "none",
          }}
        />
      ) : null}
      {render.fields.map((field, index) => (
        <FieldGroup key={`${field.fieldId}:${index}`} field={field} anchored={mode === "editor"} imageUrls={imageUrls} />
      ))}
      {onScreen ? children : null}
    </div>
  );
}

function FieldGroup({ field, anchored, imageUrls }: { field: FieldRender; anchored: boolean; imageUrls: ImageUrlMap }) {
  if (field.ops.length === 0) return null;
  const anchor: Anchor = anchored ? { x: field.originX, y: field.originY } : NO_ANCHOR;
  return (
    <div data-field-render={field.fieldId} style={fieldGroupStyle(field, anchored)}>
      {field.ops.map((op, index) => (
        <Op key={index} op={op} anchor={anchor} imageUrls={imageUrls} />
      ))}
    </div>
  );
}

function Op({ op, anchor, imageUrls }: { op: RenderOp; anchor: Anchor; imageUrls: ImageUrlMap }) {
  switch (op.kind) {
    case "text":
      return <TextLine op={op} anchor={anchor} />;
    case "boxes":
      return <DateBoxes op={op} anchor={anchor} />;
    case "crossing":
      return <Crossing op={op} anchor={anchor} />;
    case "line":
      return <div style={lineStyle(anchor, op)} />;
    case "image":
      return <Picture op={op} anchor={anchor} imageUrls={imageUrls} />;
  }
}

function TextLine({ op, anchor }: { op: TextOp; anchor: Anchor }) {
  const run = runText(op.text + op.fill, op.font.family, printWeight(op.font.weight), op.dir);
  return (
    <div
      data-field-id={op.fieldId}
      data-zone-index={op.zoneIndex}
      data-align={op.align}
      style={letteringBoxStyle(anchor, op.x, op.y, op.w, op.h)}
    >
      <span
        dir={op.dir}
        style={runStyle(op.font, { boxWidthMm: op.w, middleMm: op.h / 2, lineHeightMm: op.h, align: op.align, scaleX: op.scaleX, padEm: run.padEm })}
      >
        {run.text}
      </span>
    </div>
  );
}

function DateBoxes({ op, anchor }: { op: BoxesOp; anchor: Anchor }) {
  return (
    <>
      {op.boxes.map((box, index) => (
        <div key={index} style={letteringBoxStyle(anchor, box.x, box.y, box.w, box.h)}>
          <span style={runStyle(op.font, { boxWidthMm: box.w, middleMm: box.h / 2, lineHeightMm: box.h, align: "center" })}>{box.char}</span>
        </div>
      ))}
    </>
  );
}

function Crossing({ op, anchor }: { op: CrossingOp; anchor: Anchor }) {
  const run = op.text ? runText(op.text, op.font.family, printWeight(op.font.weight), op.dir) : null;
  // The run is placed from the inner edge of the top rule.
  const rule = Math.min(op.thickness, op.h / 2);
  return (
    <div style={{ ...letteringBoxStyle(anchor, op.x, op.y, op.w, op.h), ...crossingStyle(op.thickness, op.h, op.color) }}>
      {run ? (
        <span dir={op.dir} style={runStyle(op.font, { boxWidthMm: op.w, middleMm: op.h / 2 - rule, lineHeightMm: null, align: "center", padEm: run.padEm })}>
          {run.text}
        </span>
      ) : null}
    </div>
  );
}

function Picture({ op, anchor, imageUrls }: { op: ImageOp; anchor: Anchor; imageUrls: ImageUrlMap }) {
  const box = { ...boxStyle(anchor, op.x, op.y, op.w, op.h), opacity: op.opacity };
  const tinted = op.tint ? urlOf(imageUrls, tintedImageKey(op.assetId, op.tint)) : undefined;
  const url = tinted ?? urlOf(imageUrls, op.assetId);
  if (!url) return null;
  if (op.tint && !tinted) return <div data-mask-picture={url} style={{ ...box, ...tintMaskStyle(url, op.tint) }} />;
  return <img src={url} alt="" draggable={false} style={{ ...containedPictureStyle, ...box }} />;
}

/** Own keys only: an asset id never reaches into the map's prototype. */
function urlOf(map: ImageUrlMap, key: string): string | undefined {
  return Object.hasOwn(map, key) ? map[key] : undefined;
}
