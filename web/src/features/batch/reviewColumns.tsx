/** The review table's columns, and what the status column and a row's tone say about a row. */
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { formatDayText } from "@/app/model/dates";
import { labelIn } from "@/app/model/fields";
import { formatAmountText } from "@/app/model/money";
import type { Field, FieldLanguage } from "@/app/model/template";
import type { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import { Badge, type DataGridColumn, type Tone } from "@/app/ui";
import { isOnPaper } from "./batchRows";
import { reviewWarningTones } from "./review";
import type { RowReview } from "./reviewCache";

/** Numbers and dates read left to right inside right-to-left text. */
export const isolated = (text: string) => `\u2066${text}\u2069`;

/** The locale the review writes weekdays and dates in, with Latin digits in Arabic. */
export const reviewLocale = (lang: FieldLanguage) => (lang === "ar" ? "ar-EG-u-nu-latn" : "en-GB");

/** A batch field's label in the interface language, falling back to English. */

/** The status cell: printed or sent, else the first warning (and how many more), else Friday, edited, ready. */
export function statusOf(entry: RowReview): { tone: Tone; key: string; more: number } {
  if (entry.row.status === "printed") return { tone: "success", key: "review.status.printed", more: 0 };
  if (entry.row.status === "sent") return { tone: "warning", key: "review.status.sent", more: 0 };
  const [first, ...rest] = entry.warnings;
  if (first) return { tone: reviewWarningTones[first], key: `review.warnings.${first}`, more: rest.length };
  if (entry.friday) return { tone: "info", key: "review.status.friday", more: 0 };
  if (entry.row.edited.length > 0) return { tone: "info", key: "review.status.edited", more: 0 };
  return { tone: "neutral", key: "review.status.ready", more: 0 };
}

export function rowTone(entry: RowReview): Tone {
  if (entry.row.status === "printed") return "success";
  if (entry.row.status === "sent") return "warning";
  const first = entry.warnings[0];
  if (first) return reviewWarningTones[first];
  return entry.friday ? "info" : "neutral";
}

/** Room for "n / total" at its widest: two digits fit the base, each further digit of the total widens both numbers. */
const positionWidth = (rowCount: number) => 80 + 16 * Math.max(0, String(rowCount).length - 2);

function weekday(date: string, locale: string): string {
  const at = Date.parse(`${date}T00:00:00Z`);
  return Number.isNaN(at) ? "" : new Intl.DateTimeFormat(locale, { weekday: "short", timeZone: "UTC" }).format(at);
}

export interface ReviewColumnsInput {
  rowCount: number;
  sizeClass: ReturnType<typeof useWindowWidthClass>;
  lang: FieldLanguage;
  payeeField: boolean;
  /** The template's batch fields, one column each. */
  fields: readonly Field[];
  isPlan: boolean;
  /** The visible amount-in-words field, whose text the row's render holds; null without one. */
  wordsFieldId: string | null;
}

/**
 * Fixed columns for figures and the status; the texts share what is left of the box, so the
 * whole table fits it and the status stays in view.
 */
export function useReviewColumns({ rowCount, sizeClass, lang, payeeField, fields, isPlan, wordsFieldId }: ReviewColumnsInput): DataGridColumn<RowReview>[] {
  const { t } = useTranslation(["batch", "common"]);
  return useMemo<DataGridColumn<RowReview>[]>(() => {
    const locale = reviewLocale(lang);
    const pending = (entry: RowReview) => !isOnPaper(entry.row);
    const list: DataGridColumn<RowReview>[] = [
      { key: "position", header: t("review.columns.position"), width: positionWidth(rowCount), numeric: true, getValue: (e) => e.position, render: (e) => isolated(`${e.position} / ${rowCount}`) },
      { key: "date", header: t("review.columns.date"), width: 120, editable: pending, editor: "date", getValue: (e) => e.row.date, render: (e) => isolated(formatDayText(e.values.date)) },
    ];
    if (sizeClass !== "compact") list.push({ key: "day", header: t("review.columns.day"), width: 64, getValue: (e) => weekday(e.values.date, locale) });
    if (payeeField) {
      list.push({
        key: "payee",
        header: t("review.columns.payee"),
        minWidth: 160,
        dir: "auto",
        editable: pending,
        editor: "text",
        getValue: (e) => e.row.payee,
        render: (e) => (e.row.payee.trim() === "" && e.values.payee !== "" ? <span className="text-fg-subtle">{e.values.payee}</span> : e.row.payee),
      });
    }
    list.push({
      key: "amount",
      header: t("review.columns.amount"),
      width: 128,
      numeric: true,
      editable: pending,
      editor: "number",
      // An amount cell that could not be read shows, and opens for editing, as it stands in the sheet.
      getValue: (e) => (e.values.amount === "" && e.row.amountCell ? e.row.amountCell : e.row.amount),
      render: (e) =>
        e.values.amount === "" && e.row.amountCell ? (
          <span data-unread-amount="" dir="auto" className="text-danger">
            {e.row.amountCell}
          </span>
        ) : (
          isolated(formatAmountText(e.values.amount))
        ),
    });
    if (wordsFieldId !== null && sizeClass === "wide") {
      list.push({
        key: "words",
        header: t("review.columns.words"),
        minWidth: 200,
        dir: "auto",
        getValue: (e) => e.render?.fields.find((field) => field.fieldId === wordsFieldId)?.text ?? "",
      });
    }
    for (const field of fields) {
      list.push({
        key: `field:${field.id}`,
        header: labelIn(field.label, lang),
        minWidth: 120,
        dir: "auto",
        editable: pending,
        editor: "text",
        getValue: (e) => e.row.fields[field.id] ?? "",
        render: (e) => {
          const own = e.row.fields[field.id] ?? "";
          return own.trim() === "" ? <span className="text-fg-subtle">{e.values.fields[field.id] ?? ""}</span> : own;
        },
      });
    }
    if (isPlan && sizeClass !== "compact") list.push({ key: "series", header: t("review.columns.series"), width: 72, getValue: (e) => e.row.series ?? "" });
    list.push({
      key: "status",
      header: t("review.columns.status"),
      width: 208,
      getValue: (e) => statusOf(e).key,
      render: (e) => {
        const status = statusOf(e);
        return (
          <Badge tone={status.tone}>
            {t(status.key)}
            {status.more > 0 ? ` +${status.more}` : ""}
          </Badge>
        );
      },
    });
    return list;
  }, [t, rowCount, sizeClass, lang, payeeField, fields, isPlan, wordsFieldId]);
}
