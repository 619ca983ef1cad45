/** The "adjust" step's controls: the two offset steppers, the two ruler lengths and the summary. */
import { Minus, Plus } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { PrintAdjustment } from "../../app/data/repos/printAdjustments";
import { FormField, IconButton, NumberInput } from "../../app/ui";
import { RULER_ACROSS_NOMINAL, RULER_DOWN_NOMINAL, scaleText, stepOffset, type MeasuredRulers } from "./alignmentModel";
import { signedOffset } from "../../app/print";

interface OffsetStepperProps {
  id: string;
  label: string;
  hint: string;
  value: number;
  onChange(value: number): void;
}

function OffsetStepper({ id, label, hint, value, onChange }: OffsetStepperProps) {
  const { t } = useTranslation(["alignment", "common"]);
  return (
    <FormField label={label} hint={hint} htmlFor={id}>
      <div className="flex items-center gap-1.5">
        <IconButton icon={Minus} label={t("alignment.less", { label })} onClick={() => onChange(stepOffset(value, -1))} />
        <NumberInput
          id={id}
          value={value}
          onChange={(next) => onChange(next ?? 0)}
          step={0.5}
          precision={1}
          suffix={t("common:units.mm")}
          className="min-w-0 flex-1"
        />
        <IconButton icon={Plus} label={t("alignment.more", { label })} onClick={() => onChange(stepOffset(value, 1))} />
      </div>
    </FormField>
  );
}

interface RulerFieldProps {
  id: string;
  label: string;
  hint: string;
  nominal: number;
  value: number | null;
  onChange(value: number | null): void;
}

function RulerField({ id, label, hint, nominal, value, onChange }: RulerFieldProps) {
  const { t } = useTranslation("common");
  return (
    <FormField label={label} hint={hint} htmlFor={id}>
      <NumberInput id={id} value={value} onChange={onChange} step={0.5} precision={1} placeholder={String(nominal)} suffix={t("units.mm")} />
    </FormField>
  );
}

/** An adjustment as four rows; each number reads left to right, its unit follows in the page's direction. */
export function AdjustmentSummary({ adjustment }: { adjustment: PrintAdjustment }) {
  const { t } = useTranslation(["alignment", "common"]);
  const mmUnit = t("common:units.mm");
  const percent = t("common:units.percent");
  const rows: [string, string, string, string][] = [
    ["moveAcross", t("alignment.moveAcross"), signedOffset(adjustment.offsetXMm, "column"), mmUnit],
    ["moveDown", t("alignment.moveDown"), signedOffset(adjustment.offsetYMm, "column"), mmUnit],
    ["scaleAcross", t("alignment.scaleAcross"), scaleText(adjustment.scaleX), percent],
    ["scaleDown", t("alignment.scaleDown"), scaleText(adjustment.scaleY), percent],
  ];
  return (
    <dl className="m-0 grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 rounded-md border border-border bg-surface-2 px-3 py-2 text-sm" data-adjustment-summary="">
      {rows.map(([key, label, number, unit]) => (
        <div key={key} className="contents">
          <dt className="text-fg-muted">{label}</dt>
          <dd className="m-0 text-end text-fg" data-summary={key}>
            <bdi dir="ltr" className="font-mono tabular-nums">
              {number}
            </bdi>{" "}
            {unit}
          </dd>
        </div>
      ))}
    </dl>
  );
}

export interface AdjustControlsProps {
  working: PrintAdjustment;
  onWorkingChange(next: PrintAdjustment): void;
  rulers: MeasuredRulers;
  onRulersChange(next: MeasuredRulers): void;
}

export function AdjustControls({ working, onWorkingChange, rulers, onRulersChange }: AdjustControlsProps) {
  const { t } = useTranslation("alignment");
  return (
    <div className="grid grid-cols-2 gap-x-4 gap-y-3">
      <OffsetStepper
        id="align-x"
        label={t("alignment.moveAcross")}
        hint={t("alignment.moveAcrossHint")}
        value={working.offsetXMm}
        onChange={(offsetXMm) => onWorkingChange({ ...working, offsetXMm })}
      />
      <OffsetStepper
        id="align-y"
        label={t("alignment.moveDown")}
        hint={t("alignment.moveDownHint")}
        value={working.offsetYMm}
        onChange={(offsetYMm) => onWorkingChange({ ...working, offsetYMm })}
      />
      <RulerField
        id="align-ruler-x"
        label={t("alignment.rulerAcross", { mm: RULER_ACROSS_NOMINAL })}
        hint={t("alignment.rulerHint")}
        nominal={RULER_ACROSS_NOMINAL}
        value={rulers.across}
        onChange={(across) => onRulersChange({ ...rulers, across })}
      />
      <RulerField
        id="align-ruler-y"
        label={t("alignment.rulerDown", { mm: RULER_DOWN_NOMINAL })}
        hint={t("alignment.rulerDownHint")}
        nominal={RULER_DOWN_NOMINAL}
        value={rulers.down}
        onChange={(down) => onRulersChange({ ...rulers, down })}
      />
    </div>
  );
}
