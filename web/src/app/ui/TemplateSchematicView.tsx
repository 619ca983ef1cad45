import { memo, useId, useLayoutEffect, useMemo, useRef } from "react";
import { schematicDrawing, type SchematicDrawing, type SchematicInput } from "./schematic";
import { isTurned } from "../model/geometry";

export interface TemplateSchematicViewProps extends SchematicInput {
  className?: string;
}

const ACCENT = "rgb(var(--pw-accent))";
const PAPER = "rgb(var(--pw-paper))";

const escapeAttribute = (value: string) => value.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");

/**
 * The drawing inside the schematic's svg, as markup. A list shows hundreds of these, dozens of
 * shapes each: handed to the browser's parser as one string they cost a fraction of what as many
 * elements made and styled one attribute at a time from script do.
 */
function schematicMarkup(drawing: SchematicDrawing, input: SchematicInput, ids: string): string {
  const { scanUrl, scanOpacity = 0.75, scanSaturation = 0.7 } = input;
  const { w, h, unit: u } = drawing;
  const paper = `x="${u / 2}" y="${u / 2}" width="${w - u}" height="${h - u}" rx="${2 * u}"`;
  const clip = `clip-path="url(#${ids}-paper)"`;
  const parts = [
    `<defs><clipPath id="${ids}-paper"><rect ${paper}></rect></clipPath>`,
    `<pattern id="${ids}-hatch" patternUnits="userSpaceOnUse" width="${6 * u}" height="${6 * u}" patternTransform="rotate(45)">`,
    `<line x1="0" y1="0" x2="0" y2="${6 * u}" style="stroke: rgb(var(--pw-fg-subtle)); stroke-width: ${u}; stroke-opacity: 0.5;"></line></pattern></defs>`,
    `<rect ${paper} style="fill: ${PAPER}; stroke: rgb(var(--pw-border-strong)); stroke-width: ${u};"></rect>`,
  ];
  if (scanUrl) {
    parts.push(
      `<image href="${escapeAttribute(scanUrl)}" x="0" y="0" width="${w}" height="${h}" preserveAspectRatio="xMidYMid slice" ${clip} data-screen-only=""`,
      ` style="opacity: calc(${scanOpacity} * var(--pw-paper-dim)); filter: saturate(${scanSaturation});"></image>`,
    );
  }
  if (drawing.keepClear) parts.push(`<rect x="0" y="${drawing.keepClear.y}" width="${w}" height="${drawing.keepClear.h}" ${clip} data-keep-clear="" style="fill: url(&quot;#${ids}-hatch&quot;);"></rect>`);
  for (const field of drawing.fields) {
    const transform = isTurned(field.rotation) ? ` transform="rotate(${field.rotation} ${field.x + field.w / 2} ${field.y + field.h / 2})"` : "";
    const box = `x="${field.x}" y="${field.y}" width="${field.w}" height="${field.h}" rx="${u}"`;
    const fill = field.fillOpacity > 0 ? `fill: ${ACCENT}; fill-opacity: ${field.fillOpacity};` : `fill: none; fill-opacity: 0;`;
    const stroke = field.strokeOpacity > 0 ? `stroke: ${ACCENT}; stroke-opacity: ${field.strokeOpacity};` : `stroke: none; stroke-opacity: 0;`;
    const dash = field.dashed ? ` stroke-dasharray: ${2 * u} ${u};` : "";
    parts.push(
      `<g${transform} data-kind="${field.kind}">`,
      drawing.withScan ? `<rect ${box} style="fill: none; stroke: ${PAPER}; stroke-width: ${2.6 * u};"></rect>` : "",
      `<rect ${box} style="${fill} ${stroke} stroke-width: ${u / 2};${dash}"></rect></g>`,
    );
  }
  return parts.join("");
}

// Drawings already parsed, by their markup (ids and scan left as marks): most templates of an office
// share a few cheque layouts, and a copy of a parsed drawing costs far less than parsing it again.
const IDS_MARK = "tq-schematic-ids";
const SCAN_MARK = "tq-schematic-scan";
const parsed = new Map<string, SVGGElement>();
const PARSED_KEPT = 64;

function drawingNodes(markup: string): SVGGElement {
  let nodes = parsed.get(markup);
  if (!nodes) {
    nodes = document.createElementNS("http://www.w3.org/2000/svg", "g");
    nodes.innerHTML = markup;
    if (parsed.size >= PARSED_KEPT) parsed.delete(parsed.keys().next().value!);
    parsed.set(markup, nodes);
  }
  return nodes;
}

/** A copy of the drawing, its ids made its own and its scan put in. */
function drawingCopy(markup: string, ids: string, scanUrl: string | null | undefined): DocumentFragment {
  const copy = document.createDocumentFragment();
  for (const node of drawingNodes(markup).childNodes) copy.appendChild(node.cloneNode(true));
  for (const element of copy.querySelectorAll("[id]")) element.id = element.id.replace(IDS_MARK, ids);
  for (const element of copy.querySelectorAll("[clip-path]")) element.setAttribute("clip-path", `url(#${ids}-paper)`);
  for (const element of copy.querySelectorAll<SVGElement>("[data-keep-clear]")) element.style.fill = `url(#${ids}-hatch)`;
  if (scanUrl) copy.querySelector("image")?.setAttribute("href", scanUrl);
  return copy;
}

/** A cheque drawn as its paper and field zones, scaled to fit its box. */
export const TemplateSchematicView = memo(function TemplateSchematicView(props: TemplateSchematicViewProps) {
  const { label, className, widthMm, heightMm, fields, keepClearMm, scanUrl, scanOpacity, scanSaturation } = props;
  const ids = useId().replace(/[^a-zA-Z0-9_-]/g, "");
  const svg = useRef<SVGSVGElement>(null);
  const { drawing, markup } = useMemo(() => {
    const input = { widthMm, heightMm, fields, keepClearMm, scanUrl: scanUrl ? SCAN_MARK : null, scanOpacity, scanSaturation };
    const drawing = schematicDrawing(input);
    return { drawing, markup: schematicMarkup(drawing, input, IDS_MARK) };
  }, [widthMm, heightMm, fields, keepClearMm, scanUrl, scanOpacity, scanSaturation]);
  useLayoutEffect(() => {
    svg.current?.replaceChildren(drawingCopy(markup, ids, scanUrl));
  }, [markup, ids, scanUrl]);
  return (
    <svg
      ref={svg}
      viewBox={`0 0 ${drawing.w} ${drawing.h}`}
      preserveAspectRatio="xMidYMid meet"
      className={className}
      role={label ? "img" : undefined}
      aria-label={label || undefined}
      aria-hidden={label ? undefined : true}
      focusable="false"
      data-schematic=""
    />
  );
});
