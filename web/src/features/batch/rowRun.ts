/**
 * The language each row of a batch prints in, and the frozen layout (snapshot) and stored language
 * that follow from it.
 */
import { resolveWordsSettings, snapshotOf, type ChequeSnapshot, type WordsSettings } from "@/app/model/cheque";
import { prepareTemplateForRun, printedLanguage, runLanguageResolver, type RunLanguage } from "@/app/model/language";
import type { FieldLanguage, Template } from "@/app/model/template";
import type { BatchRow } from "./batchRows";

/**
 * A chosen "en" or "ar" holds for every row. Under "template", a bilingual template follows the
 * row's own language column, else the payee's script (then the interface language); a template
 * that cannot switch prints as it stands.
 */
export function rowRunLanguage(
  template: Template,
  run: RunLanguage,
  row: Pick<BatchRow, "language" | "payee">,
  interfaceLanguage: FieldLanguage,
): RunLanguage {
  return rowRunLanguages(template, run, interfaceLanguage)(row);
}

/** `rowRunLanguage` for the rows of a batch: what the template allows is found once, not per row. */
export function rowRunLanguages(
  template: Template,
  run: RunLanguage,
  interfaceLanguage: FieldLanguage,
): (row: Pick<BatchRow, "language" | "payee">) => RunLanguage {
  if (run === "en" || run === "ar") return () => run;
  const byColumn = template.languages === "both";
  const byPayee = runLanguageResolver(template, "template", interfaceLanguage);
  return (row) => (byColumn && row.language !== null ? row.language : byPayee(row.payee));
}

export interface RowSnapshot {
  run: RunLanguage;
  snapshot: ChequeSnapshot;
  /** The language stored with the row's cheque. */
  language: FieldLanguage | "mixed";
}

/**
 * Snapshots per run language of one template: a batch of thousands of rows needs at most three, and
 * rows sharing one snapshot object let the renderer notice a snapshot that keeps failing to fit.
 */
export function createRowSnapshots(
  template: Template,
  run: RunLanguage,
  interfaceLanguage: FieldLanguage,
  words: WordsSettings,
): (row: Pick<BatchRow, "language" | "payee">) => RowSnapshot {
  const byRun = new Map<RunLanguage, RowSnapshot>();
  const runOf = rowRunLanguages(template, run, interfaceLanguage);
  return (row) => {
    const rowRun = runOf(row);
    let entry = byRun.get(rowRun);
    if (!entry) {
      const snapshot = resolveWordsSettings(snapshotOf(prepareTemplateForRun(template, rowRun)), words);
      entry = { run: rowRun, snapshot, language: printedLanguage(snapshot.fields) };
      byRun.set(rowRun, entry);
    }
    return entry;
  };
}
