/** The template's fields in reading order, each with its lock and visibility switches. */
import { Eye, EyeOff, Lock, LockOpen } from "lucide-react";
import { useTranslation } from "react-i18next";
import { labelIn } from "@/app/model/fields";
import type { Template } from "@/app/model/template";
import { IconButton, TruncatedText } from "@/app/ui";
import { joinClasses } from "@/app/theme";
import { fieldsInReadingOrder } from "./canvasMath";
import { editorStore } from "./editorStore";
import { fieldTypeIcons } from "./presetIcons";

export interface FieldListProps {
  template: Template;
  lang: "en" | "ar";
}

export function FieldList({ template, lang }: FieldListProps) {
  const { t } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const selection = editorStore((s) => s.selection);
  const fields = fieldsInReadingOrder(template.fields);
  return (
    <section className="flex flex-col gap-1" data-field-list="">
      <h3 className="text-xs font-semibold text-fg-muted">
        {t("fieldList.title")} · {template.fields.length}
      </h3>
      {fields.length === 0 && <p className="text-xs text-fg-subtle">{t("fieldList.empty")}</p>}
      <ul className="flex flex-col gap-0.5">
        {fields.map((field) => {
          const name = labelIn(field.label, lang);
          const selected = selection.some((r) => r.fieldId === field.id);
          const Icon = fieldTypeIcons[field.type];
          const state = editorStore.getState();
          return (
            <li key={field.id} className="flex items-center gap-0.5" data-list-field={field.id}>
              <button
                type="button"
                aria-pressed={selected}
                onClick={(e) => state.selectField(field.id, e.shiftKey || e.ctrlKey || e.metaKey)}
                className={joinClasses(
                  "flex min-w-0 flex-1 items-center gap-2 rounded px-1.5 py-1 text-start text-sm hover:bg-surface-2",
                  selected ? "bg-accent/12 font-medium text-accent" : "text-fg",
                  field.hidden ? "opacity-50" : "",
                )}
              >
                <span title={tc(`fieldTypes.${field.type}`)} className="shrink-0">
                  <Icon aria-hidden="true" className="size-3.5" />
                </span>
                <TruncatedText text={name} className="flex-1" />
              </button>
              <IconButton
                size="sm"
                icon={field.locked ? Lock : LockOpen}
                label={t(field.locked ? "fieldList.unlock" : "fieldList.lock", { name })}
                active={field.locked}
                onClick={() => state.updateField(field.id, { locked: !field.locked })}
              />
              <IconButton
                size="sm"
                icon={field.hidden ? EyeOff : Eye}
                label={t(field.hidden ? "fieldList.show" : "fieldList.hide", { name })}
                active={field.hidden}
                onClick={() => state.updateField(field.id, { hidden: !field.hidden })}
              />
            </li>
          );
        })}
      </ul>
    </section>
  );
}
