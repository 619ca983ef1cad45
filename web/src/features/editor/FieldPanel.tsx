/**
 * Every property of one field, in four collapsible sections. Each control writes through the
 * editor store, so every edit is one undo step and typing into one control merges into one.
 */
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { Field } from "@/app/model/template";
import type { FieldRender } from "@/app/render/types";
import { Badge, Disclosure, NoticeBanner } from "@/app/ui";
import { AdvancedSection } from "./AdvancedSection";
import { DateFormatBuilder } from "./DateFormatBuilder";
import { editorStore } from "./editorStore";
import { fieldImageServices } from "./fieldImageServices";
import { fieldPanelSectionsStore, isSectionOpen, sectionsForType, type PanelSection } from "./fieldPanelSections";
import { ImageEditor, type FieldImageServices } from "./ImageEditor";
import { fieldWriter } from "./panelControls";
import { PositionSection } from "./PositionSection";
import { TextStyleSection } from "./TextStyleSection";
import { WhatPrintsSection } from "./WhatPrintsSection";

export interface FieldPanelProps {
  field: Field;
  /** The first selected zone of the field, limited to its zone count. */
  zoneIndex: number;
  render: FieldRender | undefined;
  /** By how much the field overflows, or null when it fits. */
  overflowMm: number | null;
  keepClear: boolean;
  outOfBounds: boolean;
  services?: FieldImageServices;
}

const NO_FIELDS: readonly Field[] = [];

export function FieldPanel({ field, zoneIndex, render, overflowMm, keepClear, outOfBounds, services = fieldImageServices }: FieldPanelProps) {
  const { t } = useTranslation("editor");
  const templateFields = editorStore((state) => state.template?.fields ?? NO_FIELDS);
  const arabicDigits = editorStore((state) => state.template?.arabicDigits ?? "arabic");
  const open = fieldPanelSectionsStore((state) => state.open);
  const writer = fieldWriter(field.id);
  const sections = sectionsForType(field.type);
  const shownZone = Math.min(Math.max(0, zoneIndex), field.zones.length - 1);

  const bodies: Record<PanelSection, () => ReactNode> = {
    what: () => (
      <WhatPrintsSection
        field={field}
        templateFields={templateFields}
        arabicDigits={arabicDigits}
        writer={writer}
        dateFormat={
          field.type === "date" || field.type === "date_boxes" ? <DateFormatBuilder field={field} arabicDigits={arabicDigits} patch={writer.patch} id={writer.id} /> : null
        }
        imageEditor={<ImageEditor field={field} writer={writer} services={services} />}
      />
    ),
    position: () => <PositionSection field={field} zoneIndex={shownZone} render={render} writer={writer} />,
    style: () => <TextStyleSection field={field} writer={writer} />,
    advanced: () => <AdvancedSection field={field} render={render} overflowMm={overflowMm} writer={writer} />,
  };

  return (
    <div className="flex flex-col gap-2" data-field-panel={field.id}>
      <header className="flex flex-col gap-1.5">
        <div className="flex flex-wrap items-center gap-1.5">
          <h3 className="m-0 me-auto text-sm font-semibold text-fg">{t(`fieldPanel.types.${field.type}`)}</h3>
          {field.locked && <Badge tone="neutral">{t("props.lockedBadge")}</Badge>}
          {field.hidden && <Badge tone="neutral">{t("props.hiddenBadge")}</Badge>}
        </div>
        {keepClear && <NoticeBanner tone="warning" compact placement="inline" role="none" body={t("props.keepClearOverlap")} />}
        {outOfBounds && <NoticeBanner tone="warning" compact placement="inline" role="none" body={t("props.outOfBounds")} />}
      </header>
      {sections.map((section, index) => (
        <div key={section} data-panel-section={section}>
          <Disclosure
            title={t("fieldPanel.sectionTitle", { n: index + 1, name: t(`fieldPanel.sections.${section}`) })}
            open={isSectionOpen(open, section, field.type)}
            onToggle={(next) => fieldPanelSectionsStore.getState().setOpen(section, next)}
          >
            {bodies[section]()}
          </Disclosure>
        </div>
      ))}
    </div>
  );
}
