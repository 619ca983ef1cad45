/** What the transfer toasts say, as plain data; the screen turns the paragraphs into its toast. */
import type { TFunction } from "i18next";
import type { Tone } from "@/app/ui";
import type { ImportResult } from "./import/applyImport";
import { exportProblemKey } from "./problemText";
import { TransferError, type LeftOutTemplate } from "./transferError";
import { errorText } from "@/app/model/errorText";
import { lastPathPart } from "@/app/platform/path";

export interface ToastContent {
  tone: Tone;
  title: string;
  paragraphs: string[];
  /** 0: until closed; undefined: the toast default. */
  durationMs?: number;
}

type T = TFunction;

const IMPORT_IMAGES_MS = 10_000;
const EXPORT_DESKTOP_MS = 8_000;

/**
 * A name shown inside a sentence: in the quotation marks of the interface language (the Arabic
 * texts quote with «»), and isolated so its direction never reorders the text.
 */
export const quotedName = (name: string, language: string): string =>
  language.startsWith("ar") ? `«\u2068${name}\u2069»` : `“\u2068${name}\u2069”`;

/** “A”, “B” and “C” in the interface language. */
export function namesList(names: readonly string[], language: string): string {
  return new Intl.ListFormat(language, { style: "long", type: "conjunction" }).format(names.map((name) => quotedName(name, language)));
}

export function importToast(result: ImportResult, t: T): ToastContent {
  const saved = result.added + result.replaced;
  const counts = (
    [
      ["import.replaced", result.replaced],
      ["import.skipped", result.skipped],
      ["import.failed", result.failed],
    ] as const
  )
    .filter(([, count]) => count > 0)
    .map(([key, count]) => t(key, { count }));
  const paragraphs = [...(counts.length > 0 ? [counts.join(" · ")] : []), ...(result.imagesToChoose > 0 ? [t("import.images")] : [])];
  const tone: Tone = result.failed > 0 ? "warning" : saved === 0 ? "info" : result.imagesToChoose > 0 ? "warning" : "success";
  const durationMs = result.failed > 0 ? 0 : result.imagesToChoose > 0 ? IMPORT_IMAGES_MS : undefined;
  return { tone, title: saved === 0 ? t("import.none") : t("import.done", { count: saved }), paragraphs, durationMs };
}

const leftOutParagraph = (leftOut: readonly LeftOutTemplate[], t: T, language: string): string =>
  t("export.leftOut", { count: leftOut.length, names: namesList(leftOut.map((entry) => entry.name), language) });

export interface ExportDone {
  count: number;
  leftOut: readonly LeftOutTemplate[];
  /** The saved path or name. */
  saved: string;
}

export function exportToast({ count, leftOut, saved }: ExportDone, t: T, language: string, desktop: boolean): ToastContent {
  const file = lastPathPart(saved);
  const paragraphs = [t("export.savedAs", { file }), ...(leftOut.length > 0 ? [leftOutParagraph(leftOut, t, language)] : [])];
  return {
    tone: leftOut.length > 0 ? "warning" : "success",
    title: t("export.done", { count }),
    paragraphs,
    durationMs: leftOut.length > 0 ? 0 : desktop ? EXPORT_DESKTOP_MS : undefined,
  };
}

/** The danger toast of a refused export, and whether the export dialog closes with it. */
export function exportFailureToast(error: unknown, kind: "all" | "one", t: T, language: string): ToastContent & { closesDialog: boolean } {
  const title = t(kind === "one" ? "export.failedOne" : "export.failedAll");
  const base = { tone: "danger" as const, title, durationMs: 0 };
  if (error instanceof TransferError) {
    if (error.code === "cannot_export" && error.leftOut.length > 0) {
      return { ...base, paragraphs: [leftOutParagraph(error.leftOut, t, language)], closesDialog: true };
    }
    if (error.code === "nothing_to_export" || error.code === "too_many" || error.code === "cannot_export") {
      return { ...base, paragraphs: [t(exportProblemKey(error.code))], closesDialog: false };
    }
  }
  return { ...base, paragraphs: [errorText(error)], closesDialog: false };
}
