/**
 * Stand-ins for the history screens' shared formats, with their names and signatures, until the
 * screens' own module is in this tree; then the imports move to it and this file goes.
 */
import { useMemo } from "react";
import type { ChequeStatus } from "@/app/model/cheque";
import { formatDateText, monthName, parseIsoDate } from "@/app/model/dates";
import { formatNumber } from "@/app/model/money";
import type { Tone } from "@/app/ui";

export type Translate = (key: string, values?: Record<string, unknown>) => string;

export function formatHistoryAmount(amount: string | null | undefined): string {
  if (!amount) return "";
  return formatNumber(amount, { decimals: 2, grouping: true, digits: "latin" });
}

export function formatHistoryDate(date: string | null | undefined): string {
  return formatDateText(date ?? "", { format: "DD/MM/YYYY", lang: "en", digits: "latin" });
}

export const statusTone: Readonly<Record<ChequeStatus, Tone>> = {
  draft: "neutral",
  printed: "success",
  reprinted: "info",
  exported_pdf: "info",
  void: "danger",
};

export interface HistoryFormats {
  dateTime(iso: string): string;
  day(isoDateOrTime: string): string;
}

export function useHistoryFormats(language: string): HistoryFormats {
  return useMemo(() => {
    const arabic = language === "ar";
    const dateTime = new Intl.DateTimeFormat(arabic ? "ar-EG-u-nu-latn" : "en-GB", { dateStyle: "short", timeStyle: "short" });
    return {
      dateTime: (iso) => (Number.isNaN(Date.parse(iso)) ? "" : dateTime.format(new Date(iso))),
      day(text) {
        const time = new Date(text);
        const parts = parseIsoDate(text) ?? (Number.isNaN(time.getTime()) ? null : { y: time.getFullYear(), m: time.getMonth() + 1, d: time.getDate() });
        return parts ? `${parts.d} ${monthName(parts.m, arabic ? "ar" : "en", true)} ${String(parts.y).padStart(4, "0")}` : "";
      },
    };
  }, [language]);
}

export interface BatchTitleSource {
  sourceName: string | null;
  templateName: string;
  createdAt: string;
}

export function batchTitle(t: Translate, day: HistoryFormats["day"], batch: BatchTitleSource, isolate = false): string {
  const name = (batch.sourceName ?? "").trim();
  if (name !== "") return name.replace(/\.(xlsx|xlsm|xls|csv|pdf)$/i, "").trim() || name;
  const wrap = (text: string) => (isolate ? `\u2068${text}\u2069` : text);
  return t("card.untitled", { template: wrap(batch.templateName || t("card.noTemplate")), date: wrap(day(batch.createdAt)) });
}
