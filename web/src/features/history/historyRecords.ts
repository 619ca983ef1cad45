/**
 * The full records behind history rows, read before a cheque is previewed, reprinted or exported.
 * A cheque prints with the layout stored with it; the one repair made here is for a cheque whose
 * layout does not print in the language recorded for it, and it is made for the action only.
 */
import type { ChequeRecord } from "../../app/data/repos/cheques";
import type { HistoryEntry } from "../../app/data/repos/history";
import { prepareTemplateForRun, printedLanguage } from "../../app/model/language";
import type { Template } from "../../app/model/template";

/** A cheque on a bilingual template, recorded in one language and stored with the other's fields. */
export function localiseSnapshotForLanguage(record: ChequeRecord, template: Template | null): ChequeRecord {
  const language = record.language;
  if (language === null || language === "mixed" || !template || template.languages !== "both") return record;
  const { fields } = record.snapshot;
  if (fields.every((field) => field.lang === language) || printedLanguage(fields) === language) return record;
  // The template not edited since the cheque was made still describes what the cheque was meant to be.
  const safe = Date.parse(template.updatedAt) <= Date.parse(record.createdAt);
  const words = fields.filter((field) => field.type === "amount_words");
  const wrongWords = words.length > 0 && !words.some((field) => field.lang === language);
  if (!safe && !wrongWords) return record;
  const prepared = prepareTemplateForRun({ fields, languages: "both", arabicDigits: template.arabicDigits }, language);
  return { ...record, snapshot: { ...record.snapshot, fields: prepared.fields } };
}

/** A record as a history row again, so that the actions can be handed it. */
export function historyEntryFromRecord(record: ChequeRecord): HistoryEntry {
  const { snapshot, ...fields } = record;
  return { ...fields, templateName: snapshot.name, batchName: null, batchCreatedAt: null };
}

export interface RecordSources {
  /** The cheques of the ids, in the order given. */
  getMany(ids: readonly string[]): Promise<ChequeRecord[]>;
  getTemplate(id: string): Promise<Template | null>;
}

/** The records of the rows, in the rows' order, each made to print in its recorded language. */
export async function loadHistoryRecords(rows: readonly Pick<HistoryEntry, "id">[], sources: RecordSources): Promise<ChequeRecord[]> {
  const records = await sources.getMany(rows.map((row) => row.id));
  const templates = new Map<string, Template | null>();
  for (const record of records) {
    if (!templates.has(record.templateId)) templates.set(record.templateId, await sources.getTemplate(record.templateId));
  }
  return records.map((record) => localiseSnapshotForLanguage(record, templates.get(record.templateId) ?? null));
}
