/** How the history writes amounts, dates, counts and statuses, on both screens and in the actions. */
import { useMemo } from "react";
import type { ChequeStatus } from "@/app/model/cheque";
import { formatDayText, monthName, parseIsoDate } from "@/app/model/dates";
import type { Tone } from "@/app/ui";
import { leftToRightDates } from "@/app/i18n";

/** A count with "," grouping and Latin digits, whatever the interface language. */
const countFormat = new Intl.NumberFormat("en-US", { useGrouping: true, maximumFractionDigits: 0 });
export const formatHistoryCount = (count: number): string => countFormat.format(count);

/**
 * The span of cheque dates: empty, one date, or the first and the last with an arrow between them
 * in the reading order: "from → to", and in right-to-left pages "from ← to" with "from" on the
 * right (each date still left to right).
 */
export function chequeDateRange(from: string | null | undefined, to: string | null | undefined, rtl = false): string {
  const start = from ?? "";
  const end = to ?? "";
  if (start === "" && end === "") return "";
  if (start === "" || end === "" || start === end) return formatDayText(start || end);
  if (rtl) return `\u2066${formatDayText(start)}\u2069 \u2190 \u2066${formatDayText(end)}\u2069`;
  return `${formatDayText(start)} → ${formatDayText(end)}`;
}

export const statusTone: Readonly<Record<ChequeStatus, Tone>> = {
  draft: "neutral",
  printed: "success",
  reprinted: "info",
  exported_pdf: "info",
  void: "danger",
};

export interface HistoryFormats {
  /** A time (ISO) as a short date and a short time. */
  dateTime(iso: string): string;
  /** A day as "10 Mar 2024" in the interface language; empty when invalid. */
  day(isoDateOrTime: string): string;
}

/** The calendar day of a date "YYYY-MM-DD", or of a time in the computer's local time. */
function dayParts(text: string): { y: number; m: number; d: number } | null {
  const date = parseIsoDate(text);
  if (date) return date;
  if (!/^\d{4}-\d{2}-\d{2}T/.test(text)) return null;
  const time = new Date(text);
  if (Number.isNaN(time.getTime())) return null;
  return { y: time.getFullYear(), m: time.getMonth() + 1, d: time.getDate() };
}

export function historyFormats(language: string): HistoryFormats {
  const arabic = language === "ar";
  const dateTime = new Intl.DateTimeFormat(arabic ? "ar-EG-u-nu-latn" : "en-GB", { dateStyle: "short", timeStyle: "short" });
  return {
    dateTime(iso) {
      const time = new Date(iso);
      if (Number.isNaN(time.getTime())) return "";
      return arabic ? leftToRightDates(dateTime.format(time)) : dateTime.format(time);
    },
    day(text) {
      const parts = dayParts(text);
      if (!parts) return "";
      return `${parts.d} ${monthName(parts.m, arabic ? "ar" : "en", true)} ${String(parts.y).padStart(4, "0")}`;
    },
  };
}

export function useHistoryFormats(language: string): HistoryFormats {
  return useMemo(() => historyFormats(language), [language]);
}
