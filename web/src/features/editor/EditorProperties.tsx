/**
 * What the properties column shows: the panel of the selected field, of several fields, or of the
 * template itself.
 */
import { useTranslation } from "react-i18next";
import type { Template } from "@/app/model/template";
import type { FieldRender } from "@/app/render/types";
import { editorStore } from "./editorStore";
import { TemplatePanel } from "./TemplatePanel";
import type { EditorWarnings } from "./warnings";
import { selectedFieldIds } from "./zoneEdit";

export interface EditorPropertiesProps {
  template: Template;
  renders: ReadonlyMap<string, FieldRender>;
  warnings: EditorWarnings;
}

// The field panel plugs in here once it is part of the program; until then a selection shows the
// names of the selected fields.
export function EditorProperties({ template }: EditorPropertiesProps) {
  const { i18n } = useTranslation("editor");
  const lang = i18n.language === "ar" ? "ar" : "en";
  const selection = editorStore((s) => s.selection);
  const ids = selectedFieldIds(template, selection);
  if (ids.size === 0) return <TemplatePanel template={template} />;
  const names = template.fields.filter((field) => ids.has(field.id)).map((field) => field.label[lang] || field.label.en);
  return (
    <div className="p-3 text-sm text-fg-muted" data-properties-placeholder="">
      {names.join(", ")}
    </div>
  );
}
