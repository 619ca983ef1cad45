/**
 * Turns a snapshot and its values into the render model: per visible field, its drawing
 * operations in cheque millimetres and whether its text overflowed. One fitting budget serves a
 * whole cheque, so a hostile cheque cannot stall the page.
 */
import type { ChequeJob, ChequeSnapshot, ChequeValues } from "../model/cheque";
import { composeFieldText, composeForFitting } from "../model/compose";
import { dateBoxChars } from "../model/dates";
import { applyDigits } from "../model/digits";
import { budgetSpent, fitText, newFitBudget, spendInk, type FitBudget, type FitResult } from "../model/fit";
import {
  balanceIsolates,
  realiseMarkPlaceholders,
  resolveAlign,
  resolveDigits,
  resolveDirection,
  stripMarkPlaceholders,
  textDirection,
} from "../model/language";
import type { Field, Zone } from "../model/template";
import type { ChequeRender, FieldRender, RenderContext, RenderOp, TextOp } from "./types";

const DEFAULT_LINE_THICKNESS = 0.3;
const ISOLATES = /[\u2066-\u2069]/;

function firstZone(field: Field): Zone {
  return field.zones[0] ?? { x: 0, y: 0, w: 0, h: 0 };
}

export interface TextLayout {
  ops: TextOp[];
  fit?: FitResult;
  overflow: boolean;
}

/** Fits the composed text of a field that prints lines of text into its zones and places one op per line. */
export function layoutTextField(
  field: Field,
  text: string,
  values: ChequeValues,
  context: RenderContext,
  budget: FitBudget,
): TextLayout {
  if (text === "") return { ops: [], overflow: false };
  const fitting = field.type === "date" ? composeForFitting(field, values, context) : { text, placeholders: false };
  const measure = fitting.placeholders
    ? (piece: string, font: Parameters<RenderContext["measure"]>[1]) => context.measure(stripMarkPlaceholders(piece), font)
    : context.measure;
  const fit = fitText({
    text: fitting.text,
    zones: field.zones,
    font: field.font,
    fit: field.fit,
    fillChar: field.fillChar,
    measure,
    order: field.type === "amount_words" ? "wrapFirst" : "shrinkFirst",
    budget,
  });

  const dir = resolveDirection(field, text, textDirection);
  const align = resolveAlign(field.align, dir);
  const font = { ...field.font, sizePt: fit.sizePt };

  let texts = fit.zones.flatMap((zone) => zone.lines.map((line) => line.text));
  if (fitting.placeholders) texts = texts.map(realiseMarkPlaceholders);
  if (ISOLATES.test(text)) texts = balanceIsolates(texts);
  const fill = (value: string) => (fitting.placeholders ? realiseMarkPlaceholders(value) : value);

  const ops: TextOp[] = [];
  let next = 0;
  fit.zones.forEach((placed, zoneIndex) => {
    const zone = field.zones[zoneIndex];
    const count = placed.lines.length;
    if (!zone || count === 0) return;
    const single = count === 1;
    const top = zone.y + (zone.h - count * fit.lineHeightMm) / 2;
    placed.lines.forEach((line, lineIndex) => {
      ops.push({
        kind: "text",
        fieldId: field.id,
        zoneIndex,
        lineIndex,
        x: zone.x,
        y: single ? zone.y : top + lineIndex * fit.lineHeightMm,
        w: zone.w,
        h: single ? zone.h : fit.lineHeightMm,
        text: texts[next] ?? line.text,
        fill: fill(line.fill),
        dir,
        align,
        font,
        scaleX: fit.scaleX,
      });
      next += 1;
    });
  });
  return { ops, fit, overflow: fit.overflow };
}

/** One field's render record; a hidden field is the caller's business (it has none). */
export function renderField(field: Field, values: ChequeValues, context: RenderContext, budget: FitBudget): FieldRender {
  const zone = firstZone(field);
  const base: FieldRender = {
    fieldId: field.id,
    rotation: field.rotation,
    originX: zone.x + zone.w / 2,
    originY: zone.y + zone.h / 2,
    ops: [],
    text: "",
    overflow: false,
  };
  const color = field.font.color;
  switch (field.type) {
    case "text":
    case "payee":
    case "amount_number":
    case "amount_words":
    case "date":
    case "fixed_text": {
      const text = composeFieldText(field, values, context);
      const layout = layoutTextField(field, text, values, context, budget);
      const render: FieldRender = { ...base, text, ops: layout.ops, overflow: layout.overflow };
      if (layout.fit) render.fit = layout.fit;
      return render;
    }
    case "date_boxes": {
      const boxes = field.boxes;
      if (!boxes || values.date === "") return base;
      const chars = dateBoxChars(values.date, boxes.format, resolveDigits(field.digits, field.lang));
      const op: RenderOp = {
        kind: "boxes",
        fieldId: field.id,
        boxes: chars.map((char, i) => ({ x: zone.x + i * (boxes.boxW + boxes.gap), y: zone.y, w: boxes.boxW, h: zone.h, char })),
        font: field.font,
      };
      return { ...base, text: chars.join(""), ops: [op] };
    }
    case "crossing": {
      const crossing = field.crossing;
      if (!crossing) return base;
      const text = applyDigits(crossing.text, resolveDigits(field.digits, field.lang));
      const granted = spendInk(budget, text);
      const op: RenderOp = {
        kind: "crossing",
        fieldId: field.id,
        x: zone.x,
        y: zone.y,
        w: zone.w,
        h: zone.h,
        thickness: crossing.thickness,
        color,
        text: granted ? text : "",
        dir: textDirection(text),
        font: field.font,
      };
      return { ...base, text, ops: [op], overflow: !granted };
    }
    case "line": {
      const middle = zone.y + zone.h / 2;
      const op: RenderOp = {
        kind: "line",
        fieldId: field.id,
        x1: zone.x,
        y1: middle,
        x2: zone.x + zone.w,
        y2: middle,
        thickness: field.line?.thickness ?? DEFAULT_LINE_THICKNESS,
        color,
      };
      return { ...base, ops: [op] };
    }
    case "image": {
      const image = field.image;
      if (!image?.assetId) return base;
      const op: RenderOp = {
        kind: "image",
        fieldId: field.id,
        x: zone.x,
        y: zone.y,
        w: zone.w,
        h: zone.h,
        assetId: image.assetId,
        opacity: image.opacity,
        tint: image.tint,
      };
      return { ...base, ops: [op] };
    }
  }
}

export function renderCheque(
  snapshot: ChequeSnapshot,
  values: ChequeValues,
  context: RenderContext,
  budget: FitBudget = newFitBudget(),
): ChequeRender {
  return {
    widthMm: snapshot.widthMm,
    heightMm: snapshot.heightMm,
    fields: snapshot.fields.filter((field) => !field.hidden).map((field) => renderField(field, values, context, budget)),
  };
}

interface Exhaustion {
  /** Cheques in a row whose budget ran out. */
  count: number;
  spent: FitBudget;
}

/**
 * Renders jobs one at a time, in order. A snapshot whose cheques keep exhausting their budget (a
 * batch of hostile rows) stops being fitted after two in a row: its later cheques overflow at once.
 * Two renderers fed the same jobs in the same order answer the same renders, so a long run can be
 * checked first and drawn again a part at a time without holding every render at once.
 */
export function createChequeRenderer(context: RenderContext): (job: ChequeJob) => ChequeRender {
  const exhausted = new Map<ChequeSnapshot, Exhaustion>();
  return ({ snapshot, values }) => {
    const entry = exhausted.get(snapshot);
    if (entry && entry.count >= 2) return renderCheque(snapshot, values, context, entry.spent);
    const budget = newFitBudget();
    const render = renderCheque(snapshot, values, context, budget);
    if (budgetSpent(budget)) exhausted.set(snapshot, { count: (entry?.count ?? 0) + 1, spent: budget });
    else exhausted.delete(snapshot);
    return render;
  };
}

/** `createChequeRenderer` over a whole list. */
export function renderCheques(jobs: readonly ChequeJob[], context: RenderContext): ChequeRender[] {
  return jobs.map(createChequeRenderer(context));
}
