/**
 * The date pattern control of date and date-boxes fields: a typed pattern, part, separator and
 * preset buttons, today's date as it prints in both digit styles, the switch to date boxes and
 * the box sizes. What may be stored is decided in `dateFormat`.
 */
import { useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { dateSeparators, formatDateText, todayIso } from "@/app/model/dates";
import { sampleDateText } from "@/app/model/compose";
import type { DigitSet } from "@/app/model/digits";
import { resolveDigits, resolveDirection } from "@/app/model/language";
import type { ArabicDigitStyle, BoxesOptions, Field } from "@/app/model/template";
import { focusRingClass, joinClasses, transitionClass } from "@/app/theme";
import { FormField, Switch, TextInput, Tooltip } from "@/app/ui";
import {
  boxesPartTokens,
  boxSlots,
  datePartTokens,
  datePatternOf,
  datePresets,
  dateTextChanges,
  dateTextProblem,
  digitBoxCount,
  insertIntoPattern,
  isLegacyDate,
  patchDateBoxes,
  presetLabels,
  switchDateKindChanges,
  tokensIn,
  type DateBuilderProblem,
} from "./dateFormat";
import { RangedNumberField } from "./RangedNumberField";

export interface DateFormatBuilderProps {
  /** A date or date-boxes field. */
  field: Field;
  /** The template's digit style for Arabic; "arabic" when unset. */
  arabicDigits?: ArabicDigitStyle;
  patch: (changes: Partial<Field>, mergeName?: string) => void;
  /** The id of the control `name`. */
  id: (name: string) => string;
}

const TYPING_MERGE = "date-pattern";

const chipClass = (on: boolean) =>
  joinClasses(
    "inline-flex h-7 min-w-7 items-center justify-center rounded-md border px-2 text-xs",
    on ? "border-accent bg-accent/10 text-fg" : "border-border-strong bg-raised text-fg-muted hover:bg-surface-2 hover:text-fg",
    transitionClass,
    focusRingClass,
  );

function problemText(t: (key: string, options?: Record<string, unknown>) => string, problem: DateBuilderProblem): string {
  if (problem.kind === "missing") return t("dateBuilder.missing");
  if (problem.kind === "boxes") return t("dateBuilder.boxesOnly", { run: problem.run });
  return t("dateBuilder.unknown", { run: problem.run });
}

export function DateFormatBuilder({ field, arabicDigits = "arabic", patch, id }: DateFormatBuilderProps) {
  const { t } = useTranslation("editor");
  const stored = datePatternOf(field);
  const boxes = field.type === "date_boxes";
  const legacy = isLegacyDate(field);

  const [text, setText] = useState(stored);
  const [seen, setSeen] = useState(stored);
  if (seen !== stored) {
    // The stored pattern changed (an undo, another control): the input follows it.
    setSeen(stored);
    setText(stored);
  }
  const input = useRef<HTMLInputElement | null>(null);
  const hadFocus = useRef(false);
  const pendingCaret = useRef<number | null>(null);

  useLayoutEffect(() => {
    const caret = pendingCaret.current;
    if (caret === null || !input.current) return;
    pendingCaret.current = null;
    input.current.focus();
    input.current.setSelectionRange(caret, caret);
  });

  const problem = dateTextProblem(field, text);
  const storedProblem = dateTextProblem(field, stored);

  const write = (next: string, mergeName?: string) => {
    setText(next);
    const changes = dateTextChanges(field, next);
    if (changes) patch(changes, mergeName);
  };

  const insert = (part: string) => {
    const element = input.current;
    const selection = hadFocus.current && element ? { start: element.selectionStart ?? text.length, end: element.selectionEnd ?? text.length } : null;
    const result = insertIntoPattern(text, part, selection);
    pendingCaret.current = result.caret;
    write(result.text);
  };

  const today = todayIso();
  const presetDigits = resolveDigits(field.digits, field.lang, arabicDigits);
  const presets = presetLabels(datePresets(field, stored), (pattern) => formatDateText(today, { format: pattern, lang: field.lang, digits: presetDigits }));
  const used = tokensIn(text);
  const parts = boxes ? boxesPartTokens : datePartTokens;

  // The preview: the input while it is valid, else what still prints.
  const previewPattern = problem === null ? text : storedProblem === null ? stored : null;
  const stillPrints = problem !== null && previewPattern !== null;
  const legacyPreview = legacy && previewPattern === stored;
  const fontStyle: CSSProperties = { fontFamily: `"${field.font.family}"` };
  const previewText = (digits: DigitSet) => {
    if (previewPattern === null) return "";
    if (legacyPreview) return sampleDateText({ ...field, digits }, today);
    return formatDateText(today, { format: previewPattern, lang: field.lang, digits });
  };
  const previewDir = (value: string) => (legacyPreview ? resolveDirection(field, value) : "ltr");

  const boxOptions = field.boxes;
  const boxesPatch = (changes: Partial<BoxesOptions>, mergeName: string) => patch(patchDateBoxes(field, changes), mergeName);
  const count = digitBoxCount(boxes ? (boxOptions?.format ?? stored) : stored);

  return (
    <div className="flex min-w-0 flex-col gap-3" data-date-builder="">
      <FormField
        label={t("dateBuilder.label")}
        htmlFor={id("date-pattern")}
        hint={t("dateBuilder.hint")}
        error={problem ? problemText(t, problem) : undefined}
      >
        <TextInput
          ref={input}
          id={id("date-pattern")}
          value={text}
          dir="ltr"
          invalid={problem !== null}
          className="font-mono"
          onFocus={() => {
            hadFocus.current = true;
          }}
          onChange={(next) => write(next, TYPING_MERGE)}
        />
      </FormField>

      {legacy && (
        <p className="m-0 rounded-md border border-border bg-surface-2 px-2 py-1.5 text-xs text-fg-muted" data-date-legacy-note="">
          {t("dateBuilder.asBefore")}
        </p>
      )}

      <div className="flex flex-col gap-1" role="group" aria-label={t("dateBuilder.parts")}>
        <span className="text-xs font-medium text-fg-muted">{t("dateBuilder.parts")}</span>
        <div className="flex flex-wrap gap-1" dir="ltr">
          {parts.map((part) => {
            const on = used.has(part);
            return (
              <Tooltip key={part} content={on ? t("dateBuilder.inPattern", { part }) : t("dateBuilder.insert", { part })}>
                <button type="button" className={joinClasses(chipClass(on), "font-mono")} data-date-part={part} data-used={on || undefined} onClick={() => insert(part)}>
                  {part}
                </button>
              </Tooltip>
            );
          })}
        </div>
      </div>

      <div className="flex flex-col gap-1" role="group" aria-label={t("dateBuilder.separators")}>
        <span className="text-xs font-medium text-fg-muted">{t("dateBuilder.separators")}</span>
        <div className="flex flex-wrap gap-1" dir="ltr">
          {dateSeparators.map((separator) => {
            const on = text.includes(separator);
            return (
              <button
                key={separator}
                type="button"
                className={joinClasses(chipClass(on), separator !== " " && "font-mono")}
                data-date-separator={separator}
                data-used={on || undefined}
                onClick={() => insert(separator)}
              >
                {separator === " " ? t("dateBuilder.space") : separator}
              </button>
            );
          })}
        </div>
      </div>

      <div className="flex flex-col gap-1" role="group" aria-label={t("dateBuilder.presets")}>
        <span className="text-xs font-medium text-fg-muted">{t("dateBuilder.presets")}</span>
        <div className="flex flex-wrap gap-1">
          {presets.map((preset) => {
            const on = preset.pattern === stored && problem === null && !legacy;
            return (
              <Tooltip key={preset.pattern} content={t("dateBuilder.preset", { pattern: preset.pattern, sample: preset.sample })}>
                <button
                  type="button"
                  aria-pressed={on}
                  className={chipClass(on)}
                  data-date-preset={preset.pattern}
                  onClick={() => write(preset.pattern)}
                >
                  <bdi dir="auto">{preset.label}</bdi>
                </button>
              </Tooltip>
            );
          })}
        </div>
      </div>

      {previewPattern !== null && (
        <div className="flex flex-col gap-1" data-date-preview="">
          <span className="text-xs font-medium text-fg-muted">{t("dateBuilder.preview")}</span>
          {stillPrints && (
            <span className="text-xs text-fg-subtle" data-date-still-prints="">
              {t("dateBuilder.stillPrints")}
            </span>
          )}
          <div className="grid grid-cols-2 gap-2">
            {(["latin", "arabic"] as const).map((digits) => {
              const value = previewText(digits);
              return (
                <div key={digits} className="flex min-w-0 flex-col gap-0.5 rounded-md border border-border bg-raised px-2 py-1.5">
                  <span className="text-[11px] text-fg-subtle">{digits === "latin" ? t("dateBuilder.western") : t("dateBuilder.arabic")}</span>
                  <span className="truncate text-sm text-fg" style={fontStyle} dir={previewDir(value)} data-date-sample={digits}>
                    {value}
                  </span>
                </div>
              );
            })}
          </div>
        </div>
      )}

      <Switch id={id("date-boxes")} checked={boxes} label={t("dateBuilder.boxes")} onChange={(on) => {
        const changes = switchDateKindChanges(field, on);
        if (changes) patch(changes);
      }} />

      {boxes && boxOptions && (
        <div className="flex flex-col gap-2" data-date-boxes="">
          <p className="m-0 text-xs text-fg-muted">
            <span data-box-count="">{t("dateBuilder.boxCount", { count })}</span>
            {" · "}
            {t("dateBuilder.boxesHint")}
          </p>
          {previewPattern !== null && (
            <div className="flex flex-col gap-1.5">
              {(["latin", "arabic"] as const).map((digits) => (
                <BoxesPreview key={digits} format={previewPattern} today={today} digits={digits} boxes={boxOptions} heightMm={field.zones[0]?.h ?? 6} fontStyle={fontStyle} />
              ))}
            </div>
          )}
          <div className="grid grid-cols-2 gap-2">
            <RangedNumberField id={id("boxes-w")} label={t("dateBuilder.boxWidth")} value={boxOptions.boxW} min={1} step={0.5} suffix={t("units.mm", { ns: "common" })} onChange={(boxW) => boxesPatch({ boxW }, "boxes-w")} />
            <RangedNumberField id={id("boxes-gap")} label={t("dateBuilder.boxGap")} value={boxOptions.gap} min={0} step={0.5} suffix={t("units.mm", { ns: "common" })} onChange={(gap) => boxesPatch({ gap }, "boxes-gap")} />
          </div>
        </div>
      )}
    </div>
  );
}

/** Pixels per millimetre of the boxes preview; narrower when the row would not fit. */
const PREVIEW_PX_PER_MM = 3;

interface BoxesPreviewProps {
  format: string;
  today: string;
  digits: DigitSet;
  boxes: BoxesOptions;
  heightMm: number;
  fontStyle: CSSProperties;
}

/** The row of boxes as it prints: each character of the format one box wide plus the gap. */
function BoxesPreview({ format, today, digits, boxes, heightMm, fontStyle }: BoxesPreviewProps) {
  const slots = boxSlots(format, today, digits, boxes);
  const last = slots[slots.length - 1];
  const widthMm = last ? last.xMm + last.wMm : 0;
  const h = Math.max(1, Math.min(heightMm, boxes.boxW * 1.6));
  return (
    <svg
      direction="ltr"
      data-boxes-preview={digits}
      viewBox={`0 0 ${widthMm} ${h}`}
      width={widthMm * PREVIEW_PX_PER_MM}
      className="block h-auto max-w-full"
      role="img"
      aria-label={slots.map((slot) => slot.char).join("")}
    >
      {slots.map((slot, i) => (
        <g key={i} data-slot-x-mm={slot.xMm} data-slot-framed={slot.framed || undefined}>
          {slot.framed && <rect x={slot.xMm + 0.1} y={0.1} width={slot.wMm - 0.2} height={h - 0.2} rx={0.4} className="fill-raised stroke-border-strong" strokeWidth={0.2} />}
          {slot.char !== "" && (
            <text x={slot.xMm + slot.wMm / 2} y={h / 2} textAnchor="middle" dominantBaseline="central" fontSize={Math.min(slot.wMm, h) * 0.7} className="fill-fg" style={fontStyle}>
              {slot.char}
            </text>
          )}
        </g>
      ))}
    </svg>
  );
}
