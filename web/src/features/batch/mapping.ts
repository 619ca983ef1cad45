/**
 * Which column of the table feeds which part of a cheque: the automatic guess from the header
 * texts, the user's choices, and the choice remembered per template.
 */
import type { SettingsRepo } from "@/app/data/repos";
import type { Field, Template } from "@/app/model/template";
import { columnSynonyms, headerScore, normaliseHeader } from "./headers";

/** Target key → column index within the table (0 = the table's first column), or null. */
export type ColumnMapping = Record<string, number | null>;

export type TargetKind = "amount" | "date" | "text";

export interface MappingTarget {
  /** "payee", "amount", "date", "language", a `columnSynonyms` key, or "field:" + a field id. */
  key: string;
  synonyms: readonly string[];
}

export const FIELD_TARGET_PREFIX = "field:";

/** The eleven kinds of columns that table detection knows, in their order. */
export const synonymTargets: readonly MappingTarget[] = Object.entries(columnSynonyms).map(([key, synonyms]) => ({ key, synonyms }));

function synonymsOf(key: keyof typeof columnSynonyms): MappingTarget {
  return { key, synonyms: columnSynonyms[key] };
}

/** The fields a batch fills per row: text fields whose value is typed or taken from a column. */
export function batchFields(template: Pick<Template, "fields">): Field[] {
  return template.fields.filter((field) => field.type === "text" && (field.source.kind === "input" || field.source.kind === "column"));
}

/** What a batch for this template can map columns to, in the order the mapping step lists them. */
export function batchTargets(template: Pick<Template, "fields" | "languages">): MappingTarget[] {
  const targets = [synonymsOf("payee"), synonymsOf("amount"), synonymsOf("date")];
  if (template.languages === "both") targets.push(synonymsOf("language"));
  for (const field of batchFields(template)) {
    const column = field.source.kind === "column" ? (field.source.column ?? "") : "";
    const synonyms = [field.label.en, field.label.ar, column].filter((text) => text.trim() !== "");
    targets.push({ key: FIELD_TARGET_PREFIX + field.id, synonyms });
  }
  return targets;
}

/** How a target's cells are read: "amount" as an amount, "date" as a date, everything else as text. */
export function targetKind(key: string): TargetKind {
  return key === "amount" ? "amount" : key === "date" ? "date" : "text";
}

export function targetKinds(targets: readonly MappingTarget[]): Record<string, TargetKind> {
  return Object.fromEntries(targets.map((target) => [target.key, targetKind(target.key)]));
}

export function emptyMapping(targets: readonly MappingTarget[]): ColumnMapping {
  return Object.fromEntries(targets.map((target) => [target.key, null]));
}

const normalisedSynonyms = new Map<string, string>();
function normalisedSynonym(synonym: string): string {
  let normal = normalisedSynonyms.get(synonym);
  if (normal === undefined) {
    normal = normaliseHeader(synonym);
    normalisedSynonyms.set(synonym, normal);
  }
  return normal;
}

interface Candidate {
  target: number;
  column: number;
  score: number;
  length: number;
}

/**
 * Maps each target to the column whose header answers best: exact matches before head words before
 * mere mentions, longer synonyms before shorter ones ("Beneficiary name" takes its column before
 * "Name" could), each target and each column used once.
 */
export function autoMapColumns(headerTexts: readonly string[], targets: readonly MappingTarget[] = synonymTargets): ColumnMapping {
  const mapping = emptyMapping(targets);
  const headers = headerTexts.map(normaliseHeader);
  const candidates: Candidate[] = [];
  targets.forEach((target, t) => {
    headers.forEach((header, column) => {
      let score = 0;
      let length = 0;
      for (const synonym of target.synonyms) {
        const normal = normalisedSynonym(synonym);
        const s = headerScore(header, normal);
        if (s > score || (s === score && s > 0 && normal.length > length)) {
          score = s;
          length = normal.length;
        }
      }
      if (score > 0) candidates.push({ target: t, column, score, length });
    });
  });
  candidates.sort((a, b) => b.score - a.score || b.length - a.length || a.target - b.target || a.column - b.column);
  const taken = new Set<number>();
  for (const candidate of candidates) {
    const key = targets[candidate.target]!.key;
    if (mapping[key] !== null || taken.has(candidate.column)) continue;
    mapping[key] = candidate.column;
    taken.add(candidate.column);
  }
  return mapping;
}

/**
 * The user's choice for one column: the target that held it lets go, and `target` (if any) moves
 * there from wherever it was. `null` is "Not used".
 */
export function assignColumn(mapping: ColumnMapping, column: number, target: string | null): ColumnMapping {
  const next: ColumnMapping = { ...mapping };
  for (const key of Object.keys(next)) if (next[key] === column) next[key] = null;
  if (target !== null) next[target] = column;
  return next;
}

/** Target key → the header text of its column, or "" for a target the user set to "Not used". */
export type RememberedMapping = Record<string, string>;

/**
 * The automatic mapping adjusted by what the user chose last time for this template: a remembered
 * "Not used" unmaps; a remembered header found among this table's headers takes its column.
 * Targets the template no longer has are ignored.
 */
export function restoreMapping(auto: ColumnMapping, remembered: RememberedMapping | null, headerTexts: readonly string[]): ColumnMapping {
  let mapping: ColumnMapping = { ...auto };
  if (!remembered) return mapping;
  const headers = headerTexts.map((text) => text.trim());
  for (const [key, text] of Object.entries(remembered)) {
    if (!Object.hasOwn(mapping, key)) continue;
    if (text.trim() === "") {
      mapping[key] = null;
      continue;
    }
    const column = headers.indexOf(text.trim());
    if (column >= 0) mapping = assignColumn(mapping, column, key);
  }
  return mapping;
}

/**
 * What to remember of the user's mapping: each target's header text, or "" where the user turned
 * down a column the automatic mapping had proposed. Targets neither mapped nor proposed are left out,
 * so a later table with such a column still gets it mapped.
 */
export function mappingToRemember(mapping: ColumnMapping, auto: ColumnMapping, headerTexts: readonly string[]): RememberedMapping {
  const remembered: RememberedMapping = {};
  const keys = new Set([...Object.keys(mapping), ...Object.keys(auto)]);
  for (const key of keys) {
    const column = mapping[key];
    const header = column === null || column === undefined ? "" : (headerTexts[column] ?? "").trim();
    if (header !== "") remembered[key] = header;
    else if (auto[key] !== null && auto[key] !== undefined) remembered[key] = "";
  }
  return remembered;
}

export const BATCH_MAPPING_SETTING = "batchMapping:";

export function batchMappingKey(templateId: string): string {
  return BATCH_MAPPING_SETTING + templateId;
}

/** A stored remembered mapping, or null when there is none or it is not of that shape. */
export function parseRememberedMapping(value: unknown): RememberedMapping | null {
  if (!value || typeof value !== "object" || Array.isArray(value)) return null;
  const remembered: RememberedMapping = {};
  for (const [key, text] of Object.entries(value)) if (typeof text === "string") remembered[key] = text;
  return remembered;
}

export async function loadRememberedMapping(settings: Pick<SettingsRepo, "get">, templateId: string): Promise<RememberedMapping | null> {
  return parseRememberedMapping(await settings.get(batchMappingKey(templateId)));
}

export async function saveRememberedMapping(
  settings: Pick<SettingsRepo, "set">,
  templateId: string,
  remembered: RememberedMapping,
): Promise<void> {
  await settings.set(batchMappingKey(templateId), remembered);
}
