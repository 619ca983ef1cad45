/**
 * The editor's side panel: the template's own properties when nothing is selected, one field's
 * panel when one field is, and a short note for several.
 */
import { useTranslation } from "react-i18next";
import type { Template } from "@/app/model/template";
import type { FieldRender } from "@/app/render/types";
import { editorStore } from "./editorStore";
import { FieldPanel } from "./FieldPanel";
import type { FieldImageServices } from "./ImageEditor";
import { TemplatePanel } from "./TemplatePanel";
import type { EditorWarnings } from "./warnings";
import { zoneKey } from "./zoneRef";

export interface PropertiesPanelProps {
  template: Template;
  renders: ReadonlyMap<string, FieldRender>;
  warnings: EditorWarnings;
  services?: FieldImageServices;
}

export function PropertiesPanel({ template, renders, warnings, services }: PropertiesPanelProps) {
  const { t } = useTranslation("editor");
  const selection = editorStore((state) => state.selection);
  const fieldIds = [...new Set(selection.map((ref) => ref.fieldId))].filter((id) => template.fields.some((field) => field.id === id));

  if (fieldIds.length > 1) return <p className="m-0 text-sm text-fg-muted">{t("props.multiple", { count: fieldIds.length })}</p>;
  const field = template.fields.find((candidate) => candidate.id === fieldIds[0]);
  if (!field) return <TemplatePanel template={template} />;

  const first = selection.find((ref) => ref.fieldId === field.id)?.zoneIndex ?? 0;
  const zoneIndex = Math.min(first, field.zones.length - 1);
  const overflow = warnings.overflow.get(field.id);
  return (
    <FieldPanel
      // A panel of its own per field: a half-typed value never lands on the next field.
      key={field.id}
      field={field}
      zoneIndex={zoneIndex}
      render={renders.get(field.id)}
      overflowMm={overflow ? overflow.mm : null}
      keepClear={field.zones.some((_, index) => warnings.keepClearZones.has(zoneKey({ fieldId: field.id, zoneIndex: index })))}
      outOfBounds={warnings.outOfBounds.has(field.id)}
      services={services}
    />
  );
}
