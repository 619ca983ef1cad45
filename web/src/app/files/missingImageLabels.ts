import type { Language } from "../i18n/languages";
import { labelIn } from "../model/fields";
import type { Template } from "../model/template";

const SEPARATOR = " · ";

/**
 * The image fields that would print nothing because no picture is chosen for them on this
 * computer (a stamp or a signature); a hidden field prints nothing anyway and is not named.
 */
export function missingImageLabels(template: Pick<Template, "fields">, lang: Language): string {
  return template.fields
    .filter((field) => field.type === "image" && !field.hidden && !field.image?.assetId)
    .map((field) => labelIn(field.label, lang))
    .join(SEPARATOR);
}
