/**
 * The ready-made fields by group, with a search, and the list of the template's fields. A click
 * adds a preset where it covers nothing; a drag drops it where the pointer lets go on the canvas.
 */
import { ListTree, Search, X } from "lucide-react";
import { Fragment, useState, type DragEvent } from "react";
import { useTranslation } from "react-i18next";
import type { Template } from "@/app/model/template";
import { AddFieldTile, IconButton, TextInput } from "@/app/ui";
import { editorStore } from "./editorStore";
import { FieldList } from "./FieldList";
import { fieldPresets, matchPresets, placeNewField, PRESET_DRAG_TYPE, presetGroups, type FieldPreset } from "./presets";
import { presetIcons } from "./presetIcons";
import { effectiveLanguage } from "@/app/i18n/languages";

export interface FieldPaletteProps {
  template: Template;
  mode: "docked" | "rail";
}

function startDrag(event: DragEvent, preset: FieldPreset) {
  event.dataTransfer.setData(PRESET_DRAG_TYPE, preset.id);
  event.dataTransfer.effectAllowed = "copy";
}

export function FieldPalette({ template, mode }: FieldPaletteProps) {
  const { t, i18n } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const lang = effectiveLanguage(i18n.language);
  const [query, setQuery] = useState("");
  const [listOpen, setListOpen] = useState(false);

  const add = (preset: FieldPreset) => {
    const field = preset.create({ widthMm: template.widthMm, heightMm: template.heightMm, lang });
    editorStore.getState().addField(placeNewField(field, template));
  };

  if (mode === "rail") {
    return (
      <nav className="relative flex w-11 flex-col items-center gap-1 py-2" data-tour="palette" data-palette="rail" aria-label={t("palette.label")}>
        <IconButton icon={ListTree} label={t("fieldList.title")} active={listOpen} onClick={() => setListOpen((open) => !open)} />
        {listOpen && (
          <div className="absolute start-full top-0 z-20 w-72 rounded-md border border-border bg-raised p-2 shadow-lg" data-field-list-panel="">
            <div className="flex justify-end">
              <IconButton size="sm" icon={X} label={tc("actions.close")} onClick={() => setListOpen(false)} />
            </div>
            <FieldList template={template} lang={lang} />
          </div>
        )}
        {presetGroups.map((group) => (
          <Fragment key={group}>
            <hr className="w-6 border-border" />
            {fieldPresets
              .filter((p) => p.group === group)
              .map((preset) => (
                <IconButton
                  key={preset.id}
                  icon={presetIcons[preset.icon] ?? ListTree}
                  label={preset.label[lang]}
                  draggable
                  data-preset={preset.id}
                  onDragStart={(e) => startDrag(e, preset)}
                  onClick={() => add(preset)}
                />
              ))}
          </Fragment>
        ))}
      </nav>
    );
  }

  const matches = matchPresets(query);
  return (
    <nav className="flex min-h-0 flex-col gap-3 overflow-y-auto p-3" data-tour="palette" data-palette="docked" aria-label={t("palette.label")}>
      <FieldList template={template} lang={lang} />
      <h2 className="text-sm font-semibold text-fg">{t("palette.title")}</h2>
      <TextInput value={query} onChange={setQuery} icon={Search} placeholder={t("palette.search")} ariaLabel={t("palette.search")} />
      {presetGroups.map((group) => {
        const presets = matches.filter((p) => p.group === group);
        if (presets.length === 0) return null;
        return (
          <section key={group} className="flex flex-col gap-1" data-preset-group={group}>
            <h3 className="text-xs font-semibold text-fg-muted">{t(`palette.groups.${group}`)}</h3>
            {presets.map((preset) => (
              <div key={preset.id} draggable data-preset={preset.id} onDragStart={(e) => startDrag(e, preset)}>
                <AddFieldTile label={preset.label[lang]} typeIcon={presetIcons[preset.icon]} onAdd={() => add(preset)} />
              </div>
            ))}
          </section>
        );
      })}
    </nav>
  );
}
