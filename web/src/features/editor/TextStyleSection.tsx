/** The field panel's "Text style": print font, size, weight, colour and letter spacing. */
import { useTranslation } from "react-i18next";
import { runText } from "@/app/cheque";
import type { Field } from "@/app/model/template";
import { cssFontFamily, fontCatalogue, printWeight, type FontScript } from "@/app/render/fontCatalogue";
import { ColorInput, FormField, SegmentedControl, SelectMenu, type SelectMenuOption } from "@/app/ui";
import { GroupLabel, type FieldWriter } from "./panelControls";
import { RangedNumberField } from "./RangedNumberField";

/** The swatches offered beside the colour input: black and two inks cheques are often filled in. */
export const INK_SWATCHES = ["#000000", "#1f3a93", "#0b3d2e"] as const;

const SCRIPTS: readonly FontScript[] = ["arabic", "latin"];

export function TextStyleSection({ field, writer }: { field: Field; writer: FieldWriter }) {
  const { t } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const font = field.font;
  const options: SelectMenuOption[] = SCRIPTS.flatMap((script) => {
    const scriptName = t(`props.fontScripts.${script}`);
    return fontCatalogue
      .filter((entry) => entry.script === script)
      .map((entry) => ({
        value: entry.family,
        label: entry.family,
        group: scriptName,
        // The script is searchable by its name in either language.
        keywords: [scriptName, script],
        leading: (
          <span aria-hidden="true" className="inline-block w-6 text-center text-base leading-none" style={{ fontFamily: cssFontFamily(entry.family) }}>
            {script === "arabic" ? runText("ب", entry.family, 400, "rtl").text : "Aa"}
          </span>
        ),
        trailing: (
          <span aria-hidden="true" className="text-xs text-fg-subtle" dir={script === "arabic" ? "rtl" : "ltr"} style={{ fontFamily: cssFontFamily(entry.family) }}>
            {script === "arabic" ? runText(t("props.fontSampleAr"), entry.family, 400, "rtl").text : t("props.fontSampleEn")}
          </span>
        ),
      }));
  });
  return (
    <div className="flex flex-col gap-3">
      <FormField label={t("props.font")} htmlFor={writer.id("font")}>
        <SelectMenu
          id={writer.id("font")}
          ariaLabel={t("props.font")}
          searchable
          searchPlaceholder={tc("actions.search")}
          emptyLabel={tc("state.noMatch")}
          value={font.family}
          options={options}
          onChange={(family) => {
            if (family !== font.family) writer.patch({ font: { ...font, family }, keepFont: undefined });
          }}
        />
      </FormField>
      <div className="grid grid-cols-2 gap-2">
        <RangedNumberField
          id={writer.id("size")}
          label={t("props.size")}
          value={font.sizePt}
          min={4}
          max={48}
          step={0.5}
          precision={1}
          suffix={tc("units.pt")}
          onChange={(sizePt) => writer.patch({ font: { ...font, sizePt } }, "size")}
        />
        <RangedNumberField
          id={writer.id("ls")}
          label={t("props.letterSpacing")}
          value={font.letterSpacing}
          min={-2}
          max={10}
          step={0.1}
          precision={1}
          emptyValue={0}
          suffix={tc("units.pt")}
          onChange={(letterSpacing) => writer.patch({ font: { ...font, letterSpacing } }, "ls")}
        />
      </div>
      <div>
        <GroupLabel id={writer.id("weight-label")}>{t("props.weight")}</GroupLabel>
        <SegmentedControl<number>
          id={writer.id("weight")}
          ariaLabel={t("props.weight")}
          size="sm"
          value={printWeight(font.weight)}
          options={[
            { value: 400, label: t("props.regular") },
            { value: 700, label: t("props.bold") },
          ]}
          onChange={(weight) => writer.patch({ font: { ...font, weight } })}
        />
      </div>
      <FormField label={t("props.color")} htmlFor={writer.id("color")}>
        <ColorInput id={writer.id("color")} ariaLabel={t("props.color")} value={font.color.toLowerCase()} swatches={INK_SWATCHES} onChange={(color) => writer.patch({ font: { ...font, color } }, "color")} />
      </FormField>
    </div>
  );
}
