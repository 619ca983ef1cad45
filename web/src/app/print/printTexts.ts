/** What the print screens say: the message for a print or PDF failure, the profile's caption, the paper. */
import { DatabaseFileError } from "../data/databaseFault";
import { sqliteErrorKind, type SqliteErrorKind } from "../data/sqliteErrors";
import type { PrinterProfile, PrintRotation } from "../data/repos/printerProfiles";
import { PdfExportError } from "./exportChequesPdf";
import { NativePrintError } from "./nativePrint";
import { ChequeBlockedError } from "./printService";
import { QueueAnswerError } from "./queueReport";
import { roundDecimal } from "../ui/numberText";

// Left-to-right isolate: a signed number keeps its sign in front, and a path its slashes in order,
// inside an Arabic sentence.
const isolated = (text: string) => `\u2066${text}\u2069`;

export type Translate = (key: string, values?: Record<string, unknown>) => string;

/** What a failed statement means to the user; the database's own words go to the console only. */
const DATABASE_TEXTS: Readonly<Record<SqliteErrorKind, string>> = {
  busy: "common:errors.databaseBusy",
  full: "common:errors.databaseFull",
  readOnly: "common:errors.databaseReadOnly",
  damaged: "common:errors.databaseDamaged",
  other: "common:errors.databaseFailed",
};

/** Where an error is told, as far as its words depend on it. */
export interface PrintErrorPlace {
  /**
   * The screen asks again about cheques sent and never answered for (a batch's question about its
   * sent rows). Elsewhere the dialog ends with nothing asking again, and an answer the queue could
   * not take leaves the user to look at the queue.
   */
  asksAgain?: boolean;
}

/** The user's message for an error of printing, saving a PDF or writing what was printed or saved. */
export function printErrorText(translate: Translate, error: unknown, place: PrintErrorPlace = {}): string {
  if (error instanceof DatabaseFileError) {
    return error.fault === "gone" ? translate("common:errors.databaseGone", { path: isolated(error.path) }) : translate("common:errors.databaseDamaged");
  }
  if (error instanceof PdfExportError) return translate("common:errors.pdfNotSaved");
  if (error instanceof NativePrintError) {
    if (error.code === "printerSilent") return translate("print:errors.printerSilent");
    if (error.code === "notRecorded") return translate("print:errors.notRecorded");
    return translate(error.code === "printerUnavailable" ? "print:errors.printerUnavailable" : "print:errors.printFailed");
  }
  if (error instanceof QueueAnswerError) {
    return translate(error.code === "silent" && place.asksAgain !== true ? "print:answer.silentRetrying" : `print:answer.${error.code}`);
  }
  if (error instanceof ChequeBlockedError) return translate("common:errors.chequeBlocked", { count: error.blocked.length });
  const database = sqliteErrorKind(error);
  if (database !== null) return translate(DATABASE_TEXTS[database]);
  if (error instanceof Error) return error.message;
  return String(error);
}

/**
 * How an offset's sign is written. "caption" (the printer choice's caption, running text): "−" (U+2212)
 * below 0 and no sign on 0. "column" (the alignment summary's monospaced column): the ASCII "-", and
 * "+0.0" so that every row of the column carries a sign.
 */
export type OffsetSigns = "caption" | "column";

/** Millimetres with one decimal, rounded by magnitude, and a sign: "+" above 0. */
export function signedOffset(mm: number, signs: OffsetSigns = "caption"): string {
  const magnitude = roundDecimal(Math.abs(mm), 1);
  const digits = magnitude.toFixed(1);
  if (magnitude === 0) return signs === "column" ? `+${digits}` : digits;
  if (mm > 0) return `+${digits}`;
  return `${signs === "column" ? "-" : "\u2212"}${digits}`;
}

/** The caption under the printer choice: the profile's offsets and scales, and its turn when it has one. */
export function profileCaption(profile: PrinterProfile, translate: Translate): string {
  const values = {
    x: isolated(signedOffset(profile.offsetXMm)),
    y: isolated(signedOffset(profile.offsetYMm)),
    sx: isolated(String(profile.scaleX)),
    sy: isolated(String(profile.scaleY)),
  };
  return profile.rotation === 0
    ? translate("batch:printDialog.profileCaption", values)
    : translate("print:turned.caption", { ...values, rotation: profile.rotation });
}

/** The one paper option, as translation keys: its help tells how a turned cheque lies on the sheet. */
export interface PaperOptionTexts {
  id: "a4_center";
  label: string;
  name: string;
  help: string;
  helpValues: { rotation: PrintRotation };
}

export function paperOptionTexts(rotation: PrintRotation): PaperOptionTexts {
  const help =
    rotation === 0 ? "print:paper.a4_centerHelp" : rotation === 180 ? "print:turned.helpWide" : "print:turned.helpNarrow";
  return { id: "a4_center", label: "print:paper.label", name: "print:paper.a4_center", help, helpValues: { rotation } };
}

/**
 * An answer recorded while the printer server has still not confirmed taking the `count` cheques
 * that did not come out right off its queue: they may still print, and the program keeps trying.
 */
export function owedCancelTexts(translate: Translate, count: number): { title: string; body: string } {
  return { title: translate("print:answer.owedTitle"), body: translate("print:answer.owed", { count }) };
}

/** A PDF written to disk whose record in the history failed: the file is there, and the user is told where. */
export function pdfNotRecordedTexts(translate: Translate, path: string, error: unknown): { title: string; body: string } {
  return {
    title: translate("common:errors.pdfNotRecorded"),
    body: translate("common:errors.pdfNotRecordedBody", { path: `\u2068${path}\u2069`, reason: `\u2068${printErrorText(translate, error)}\u2069` }),
  };
}
