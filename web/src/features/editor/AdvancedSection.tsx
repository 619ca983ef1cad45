/** The field panel's "Advanced": fitting and how it came out, direction, sample, labels, lock, hide. */
import { useTranslation } from "react-i18next";
import { printsTextInLines } from "@/app/model/fields";
import type { Field, FieldDirection } from "@/app/model/template";
import type { FieldRender } from "@/app/render/types";
import { Button, FormField, NoticeBanner, SegmentedControl, Slider, Switch, TextInput } from "@/app/ui";
import { zoneLetter } from "./canvasMath";
import { editorStore } from "./editorStore";
import { GroupLabel, type FieldWriter } from "./panelControls";
import { RangedNumberField } from "./RangedNumberField";

export interface AdvancedSectionProps {
  field: Field;
  render: FieldRender | undefined;
  overflowMm: number | null;
  writer: FieldWriter;
}

const percent = (value: number) => `${Math.round(value * 100)}%`;

export function AdvancedSection({ field, render, overflowMm, writer }: AdvancedSectionProps) {
  const { t } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const inLines = printsTextInLines(field);
  const fit = field.fit;
  const secondLine = zoneLetter(t("canvas.zoneLetters"), 1);
  const fitted = render?.fit;
  const directions: { value: FieldDirection; label: string }[] = [
    { value: "auto", label: t("props.dirAuto") },
    { value: "lang", label: t("props.dirLang") },
    { value: "ltr", label: t("props.dirLtr") },
    { value: "rtl", label: t("props.dirRtl") },
  ];

  return (
    <div className="flex flex-col gap-3">
      {inLines && (
        <div className="flex flex-col gap-2">
          <Switch id={writer.id("shrink")} label={t("props.shrink")} checked={fit.shrink} onChange={(shrink) => writer.patch({ fit: { ...fit, shrink } })} />
          {fit.shrink && (
            <RangedNumberField
              id={writer.id("min")}
              label={t("props.minSize")}
              value={fit.minSizePt}
              min={4}
              max={field.font.sizePt}
              step={0.5}
              precision={1}
              suffix={tc("units.pt")}
              onChange={(minSizePt) => writer.patch({ fit: { ...fit, minSizePt } }, "min")}
            />
          )}
          <FormField label={t("props.condense")} htmlFor={writer.id("condense")}>
            <Slider
              id={writer.id("condense")}
              min={0.6}
              max={1}
              step={0.01}
              value={fit.condenseTo}
              valueLabel={percent(fit.condenseTo)}
              onChange={(condenseTo) => writer.patch({ fit: { ...fit, condenseTo } }, "condense")}
            />
          </FormField>
          {field.type === "amount_words" ? (
            <p className="m-0 text-xs text-fg-subtle">{t("props.fitOrderWords", { min: fit.minSizePt })}</p>
          ) : (
            <>
              <Switch id={writer.id("stack")} label={t("props.stack")} checked={fit.stack} onChange={(stack) => writer.patch({ fit: { ...fit, stack } })} />
              <Switch
                id={writer.id("wrap-zones")}
                label={t("props.wrapZones", { line: secondLine })}
                checked={fit.wrapZones}
                onChange={(wrapZones) => writer.patch({ fit: { ...fit, wrapZones } })}
              />
            </>
          )}
        </div>
      )}
      {fitted && (
        <p className="m-0 text-xs text-fg-muted" data-fit-readout="">
          {t("props.fitReadout", {
            size: Math.round(fitted.sizePt * 10) / 10,
            how: t(`props.fitHow.${fitted.tactic}`, { pct: Math.round(fitted.scaleX * 100), line: secondLine }),
          })}
        </p>
      )}
      {overflowMm !== null && (
        <NoticeBanner
          tone="danger"
          compact
          placement="inline"
          title={overflowMm > 0 ? t("props.overflowBy", { mm: overflowMm.toFixed(1) }) : t("props.overflow")}
          body={t("props.overflowBlocks")}
        />
      )}
      {inLines && (
        <div>
          <GroupLabel id={writer.id("dir-label")}>{t("props.dir")}</GroupLabel>
          <SegmentedControl<FieldDirection> id={writer.id("dir")} ariaLabel={t("props.dir")} size="sm" value={field.dir} options={directions} onChange={(dir) => writer.patch({ dir })} />
        </div>
      )}
      {inLines && field.source.kind !== "fixed" && (
        <FormField label={t("props.sample")} hint={t("props.sampleHint")} htmlFor={writer.id("sample")}>
          <TextInput
            id={writer.id("sample")}
            value={field.sample ?? ""}
            dir="auto"
            placeholder={t("props.samplePlaceholder")}
            onChange={(sample) => writer.patch({ sample }, "sample")}
          />
        </FormField>
      )}
      <FormField label={t("props.labelEn")} htmlFor={writer.id("label-en")}>
        <TextInput id={writer.id("label-en")} value={field.label.en} dir="ltr" onChange={(en) => writer.patch({ label: { ...field.label, en } }, "label-en")} />
      </FormField>
      <FormField label={t("props.labelAr")} htmlFor={writer.id("label-ar")}>
        <TextInput id={writer.id("label-ar")} value={field.label.ar} dir="rtl" onChange={(ar) => writer.patch({ label: { ...field.label, ar } }, "label-ar")} />
      </FormField>
      <div className="flex flex-col gap-1.5">
        <Switch id={writer.id("locked")} label={t("props.locked")} checked={field.locked} onChange={(locked) => writer.patch({ locked })} />
        <Switch id={writer.id("hidden")} label={t("props.hidden")} checked={field.hidden} onChange={(hidden) => writer.patch({ hidden })} />
      </div>
      <div className="flex flex-wrap gap-1.5">
        <Button size="sm" variant="secondary" id={writer.id("duplicate")} onClick={() => editorStore.getState().duplicateSelection()}>
          {t("toolbar.duplicate")}
        </Button>
        <Button size="sm" variant="danger" id={writer.id("delete")} disabled={field.locked} onClick={() => editorStore.getState().deleteSelection()}>
          {t("toolbar.delete")}
        </Button>
      </div>
    </div>
  );
}
