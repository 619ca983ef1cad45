/**
 * What the properties column shows: the panel of the selected field, of several fields, or of the
 * template itself.
 */
import { useTranslation } from "react-i18next";
import type { Template } from "@/app/model/template";
import type { FieldRender } from "@/app/render/types";
import { editorStore } from "./editorStore";
import type { EditorWarnings } from "./warnings";
import { selectedFieldIds } from "./zoneEdit";

export interface EditorPropertiesProps {
  template: Template;
  renders: ReadonlyMap<string, FieldRender>;
  warnings: EditorWarnings;
}

// The field and template panels plug in here once they are part of the program; until then the
// column names what is selected.
export function EditorProperties({ template }: EditorPropertiesProps) {
  const { i18n } = useTranslation("editor");
  const lang = i18n.language === "ar" ? "ar" : "en";
  const selection = editorStore((s) => s.selection);
  const ids = selectedFieldIds(template, selection);
  const names = template.fields.filter((field) => ids.has(field.id)).map((field) => field.label[lang] || field.label.en);
  return (
    <div className="p-3 text-sm text-fg-muted" data-properties-placeholder="">
      {names.length > 0 ? names.join(", ") : template.name}
    </div>
  );
}
