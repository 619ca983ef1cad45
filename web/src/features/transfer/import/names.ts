import { cutUnits } from "@/app/model/cutUnits";
import { cleanText } from "../cleanText";
import { transferLimits } from "../limits";

/** The form in which template names are compared: cleaned as a file cleans them, then lower-cased. */
export function normalisedName(name: string): string {
  return cleanText(name).toLowerCase();
}

/**
 * `name` with " (2)", " (3)", … appended, the first whose normalised form is not in `inUse`.
 * The cut counts UTF-16 units, as the normalised form does: counted in characters, a name of emoji
 * would push the number past the cut of `cleanText`, lose it there, and never become free.
 */
export function uniqueTemplateName(name: string, inUse: ReadonlySet<string>): string {
  for (let n = 2; ; n += 1) {
    const suffix = ` (${n})`;
    const candidate = cutUnits(name, transferLimits.name - suffix.length).trimEnd() + suffix;
    if (!inUse.has(normalisedName(candidate))) return candidate;
  }
}
