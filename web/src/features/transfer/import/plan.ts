import type { Template } from "@/app/model/template";
import type { ImportedTemplate } from "../convert";
import { normalisedName, uniqueTemplateName } from "./names";

/** A template of a picked file; `key` is the file's index, a colon and the template's index ("0:3"). */
export interface ImportCandidate extends ImportedTemplate {
  key: string;
}

export const importChoices = ["keepBoth", "replace", "skip"] as const;
export type ImportChoice = (typeof importChoices)[number];
export const DEFAULT_CHOICE: ImportChoice = "keepBoth";

export interface ImportPlanItem {
  candidate: ImportCandidate;
  action: "add" | "replace" | "skip";
  /** The name it is saved under. */
  name: string;
  /** A template on this computer had its name. */
  conflict: boolean;
  replaces: Template | null;
}

/**
 * What an import does with each ticked candidate, in order. A name already taken (by a template on
 * this computer or an earlier candidate) is made unique; only one candidate replaces a template.
 */
export function planImport(
  candidates: readonly ImportCandidate[],
  ticked: ReadonlySet<string>,
  choiceOf: (key: string) => ImportChoice,
  existing: readonly Template[],
): ImportPlanItem[] {
  const byName = new Map<string, Template>();
  for (const template of existing) {
    const name = normalisedName(template.name);
    if (!byName.has(name)) byName.set(name, template);
  }
  const inUse = new Set(existing.map((template) => normalisedName(template.name)));
  const replacedIds = new Set<string>();
  const plan: ImportPlanItem[] = [];

  for (const candidate of candidates) {
    if (!ticked.has(candidate.key)) continue;
    const own = candidate.template.name;
    const normalised = normalisedName(own);
    const clash = byName.get(normalised) ?? null;
    if (clash) {
      const choice = choiceOf(candidate.key);
      if (choice === "skip") {
        plan.push({ candidate, action: "skip", name: own, conflict: true, replaces: null });
        continue;
      }
      if (choice === "replace" && !replacedIds.has(clash.id)) {
        replacedIds.add(clash.id);
        plan.push({ candidate, action: "replace", name: own, conflict: true, replaces: clash });
        continue;
      }
    }
    if (inUse.has(normalised)) {
      const name = uniqueTemplateName(own, inUse);
      inUse.add(normalisedName(name));
      plan.push({ candidate, action: "add", name, conflict: clash !== null, replaces: null });
    } else {
      inUse.add(normalised);
      plan.push({ candidate, action: "add", name: own, conflict: false, replaces: null });
    }
  }
  return plan;
}

/** The items an import would save (the Import button's count). */
export const savedCount = (plan: readonly ImportPlanItem[]): number => plan.filter((item) => item.action !== "skip").length;
