import type { Language } from "../i18n/languages";
import type { Field, Template } from "../model/template";

const SEPARATOR = " · ";

function labelIn(field: Field, lang: Language): string {
  return field.label[lang] || field.label.en || field.label.ar;
}

/**
 * The image fields that would print nothing because no picture is chosen for them on this
 * computer (a stamp or a signature); a hidden field prints nothing anyway and is not named.
 */
export function missingImageLabels(template: Pick<Template, "fields">, lang: Language): string {
  return template.fields
    .filter((field) => field.type === "image" && !field.hidden && !field.image?.assetId)
    .map((field) => labelIn(field, lang))
    .join(SEPARATOR);
}
