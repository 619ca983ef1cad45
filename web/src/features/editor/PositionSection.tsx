/** The field panel's "Position & alignment": the shown zone's place and size, lines, rotation, alignment. */
import { useTranslation } from "react-i18next";
import { printsTextInLines } from "@/app/model/fields";
import type { Field, Zone } from "@/app/model/template";
import type { FieldRender } from "@/app/render/types";
import { Button, FormField, RotationDial, SegmentedControl, Tabs } from "@/app/ui";
import { zoneLetter } from "./canvasMath";
import { editorStore } from "./editorStore";
import { followLanguageAlign, hasLinesEditor, moveLineEnd, moveLineStart, shownAlign, type AlignChoice } from "./fieldPanelModel";
import { GroupLabel, Hint, type FieldWriter } from "./panelControls";
import { RangedNumberField } from "./RangedNumberField";
import { fieldTextDirection } from "./warnings";
import { resetZoneSize, minDateBoxesWidth } from "./zoneSizes";

export interface PositionSectionProps {
  field: Field;
  zoneIndex: number;
  render: FieldRender | undefined;
  writer: FieldWriter;
}

const MAX_LINES = 3;

export function PositionSection({ field, zoneIndex, render, writer }: PositionSectionProps) {
  const { t } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const letters = t("canvas.zoneLetters");
  const letter = (index: number) => zoneLetter(letters, index);
  const zone = field.zones[zoneIndex] ?? field.zones[0]!;
  const several = field.zones.length > 1;
  const inLines = printsTextInLines(field);
  const minWidth = field.type === "date_boxes" && field.boxes ? minDateBoxesWidth(field.boxes) : 0.5;
  const ref = { fieldId: field.id, zoneIndex };
  const setZone = (next: Zone, part: string) => editorStore.getState().setZone(ref, next, true, `${field.id}:${zoneIndex}:${part}`);
  const mm = tc("units.mm");

  return (
    <div className="flex flex-col gap-3">
      {several && (
        <div className="flex flex-col gap-1">
          <Tabs
            ariaLabel={t("props.lines")}
            id={writer.id("zones")}
            value={String(zoneIndex)}
            tabs={field.zones.map((_, index) => ({ value: String(index), label: t("props.line", { letter: letter(index) }) }))}
            onChange={(value) => editorStore.getState().select({ fieldId: field.id, zoneIndex: Number(value) })}
          />
          <Hint>{t("props.flowCaption", { a: letter(0), b: letter(1) })}</Hint>
        </div>
      )}
      <div className="grid grid-cols-2 gap-2">
        <RangedNumberField id={writer.id("x")} label={t("props.x")} value={zone.x} step={0.1} precision={2} suffix={mm} onChange={(x) => setZone({ ...zone, x }, "x")} />
        <RangedNumberField id={writer.id("y")} label={t("props.y")} value={zone.y} step={0.1} precision={2} suffix={mm} onChange={(y) => setZone({ ...zone, y }, "y")} />
        <RangedNumberField id={writer.id("w")} label={t("props.w")} value={zone.w} min={minWidth} step={0.1} precision={2} suffix={mm} onChange={(w) => setZone({ ...zone, w }, "w")} />
        <RangedNumberField id={writer.id("h")} label={t("props.h")} value={zone.h} min={0.5} step={0.1} precision={2} suffix={mm} onChange={(h) => setZone({ ...zone, h }, "h")} />
      </div>
      {field.type === "date_boxes" && <Hint>{t("props.boxesWidthHint")}</Hint>}
      <div className="flex flex-wrap gap-1.5">
        <Button size="sm" variant="secondary" id={writer.id("reset-size")} onClick={() => editorStore.getState().setZone(ref, resetZoneSize(field, zone))}>
          {t("props.resetSize")}
        </Button>
        {inLines && (
          <Button size="sm" variant="secondary" id={writer.id("add-zone")} onClick={() => editorStore.getState().addZone(field.id)}>
            {t("props.addZone")}
          </Button>
        )}
        {several && (
          <Button size="sm" variant="secondary" id={writer.id("remove-zone")} onClick={() => editorStore.getState().removeZone(ref)}>
            {t("props.removeZone", { letter: letter(zoneIndex) })}
          </Button>
        )}
      </div>
      {hasLinesEditor(field) && <LinesEditor field={field} writer={writer} letter={letter} />}
      <FormField label={t("props.rotation")}>
        <RotationDial
          id={writer.id("rot")}
          label={t("props.rotation")}
          quickLabel={(deg) => t("props.rotateTo", { deg })}
          value={field.rotation}
          onChange={(rotation) => writer.patch({ rotation }, "rot")}
        />
      </FormField>
      {inLines && <AlignmentControl field={field} render={render} writer={writer} />}
    </div>
  );
}

function LinesEditor({ field, writer, letter }: { field: Field; writer: FieldWriter; letter: (index: number) => string }) {
  const { t } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const count = Math.min(field.zones.length, MAX_LINES);
  const setCount = (wanted: number) => {
    const store = editorStore.getState();
    // One undo step per line added or removed, so each can be taken back on its own.
    for (let n = field.zones.length; n < wanted; n += 1) store.addZone(field.id);
    for (let n = field.zones.length; n > wanted; n -= 1) store.removeZone({ fieldId: field.id, zoneIndex: n - 1 });
    const current = editorStore.getState().template?.fields.find((f) => f.id === field.id);
    if (current && wanted > 1 && !current.fit.wrapZones) store.updateField(field.id, { fit: { ...current.fit, wrapZones: true } });
  };
  return (
    <div className="flex flex-col gap-2">
      <div>
        <GroupLabel id={writer.id("lines-label")}>{t("props.linesCount")}</GroupLabel>
        <SegmentedControl<number>
          id={writer.id("lines")}
          ariaLabel={t("props.linesCount")}
          size="sm"
          value={count}
          options={[1, 2, 3].map((n) => ({ value: n, label: String(n) }))}
          onChange={setCount}
        />
      </div>
      {field.zones.slice(1).map((zone, i) => {
        const index = i + 1;
        const write = (next: Zone, part: "start" | "end") =>
          editorStore.getState().setZone({ fieldId: field.id, zoneIndex: index }, next, true, `${field.id}:${index}:${part}`);
        return (
          <div key={index} className="grid grid-cols-2 gap-2">
            <RangedNumberField
              id={writer.id(`line-${index}-start`)}
              label={t("props.lineStart", { letter: letter(index) })}
              value={zone.x}
              step={0.1}
              precision={2}
              suffix={tc("units.mm")}
              onChange={(x) => write(moveLineStart(zone, x), "start")}
            />
            <RangedNumberField
              id={writer.id(`line-${index}-end`)}
              label={t("props.lineEnd", { letter: letter(index) })}
              value={Math.round((zone.x + zone.w) * 100) / 100}
              step={0.1}
              precision={2}
              suffix={tc("units.mm")}
              onChange={(end) => write(moveLineEnd(zone, end), "end")}
            />
          </div>
        );
      })}
      <Hint>{t("props.linesHint", { a: letter(0) })}</Hint>
    </div>
  );
}

function AlignmentControl({ field, render, writer }: { field: Field; render: FieldRender | undefined; writer: FieldWriter }) {
  const { t } = useTranslation("editor");
  const shown = shownAlign(field.align);
  const options: { value: AlignChoice; label: string }[] = [
    { value: "left", label: t("props.alignLeft") },
    { value: "center", label: t("props.alignCenter") },
    { value: "right", label: t("props.alignRight") },
    { value: "follow", label: t("fieldPanel.alignFollow") },
  ];
  return (
    <div>
      <GroupLabel id={writer.id("align-label")}>{t("fieldPanel.alignment")}</GroupLabel>
      <SegmentedControl<AlignChoice>
        id={writer.id("align")}
        ariaLabel={t("fieldPanel.alignment")}
        size="sm"
        value={shown}
        options={options}
        onChange={(choice) =>
          writer.patch({ align: choice === "follow" ? followLanguageAlign(field.align, fieldTextDirection(field, render)) : choice })
        }
      />
      {shown === "follow" && <Hint>{t(field.align === "end" ? "fieldPanel.alignHint.end" : "fieldPanel.alignHint.start")}</Hint>}
    </div>
  );
}
