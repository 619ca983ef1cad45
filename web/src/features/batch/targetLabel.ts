/** The name of a mapping target in the interface language. */
import { labelIn } from "@/app/model/fields";
import type { Template } from "@/app/model/template";
import { FIELD_TARGET_PREFIX } from "./mapping";

type Translate = (key: string, options?: Record<string, unknown>) => string;

export function targetLabel(t: Translate, template: Pick<Template, "fields">, key: string, lang: "en" | "ar"): string {
  if (key.startsWith(FIELD_TARGET_PREFIX)) {
    const field = template.fields.find((candidate) => candidate.id === key.slice(FIELD_TARGET_PREFIX.length));
    if (!field) return key;
    return labelIn(field.label, lang) || key;
  }
  return t(`batch:mapping.targets.${key}`, { defaultValue: key });
}
