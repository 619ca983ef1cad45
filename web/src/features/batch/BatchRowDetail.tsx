/** The clicked row of the review: its cheque drawn from its render, its checks and its values. */
import { useTranslation } from "react-i18next";
import { ChequePreview } from "@/app/cheque";
import { effectiveLanguage } from "@/app/i18n/languages";
import { formatDayText, formatTimeDayText } from "@/app/model/dates";
import { labelIn } from "@/app/model/fields";
import { formatAmountText } from "@/app/model/money";
import type { Field } from "@/app/model/template";
import { Badge, IsolatedText } from "@/app/ui";
import { amountBlockingWarnings, reviewWarningTones } from "./review";
import type { RowReview } from "./reviewCache";
import { isolated } from "./reviewColumns";

export interface BatchRowDetailProps {
  /** The clicked row; null: none is. */
  entry: RowReview | null;
  rowCount: number;
  payeeField: boolean;
  fields: readonly Field[];
  wordsFieldId: string | null;
}

export function BatchRowDetail({ entry, rowCount, payeeField, fields, wordsFieldId }: BatchRowDetailProps) {
  const { t, i18n } = useTranslation(["batch", "common"]);
  const lang = effectiveLanguage(i18n.language);
  if (!entry) {
    return (
      <div className="flex flex-col gap-2 text-sm" data-testid="batch-detail">
        <p className="text-fg-muted">{t("review.detail.none")}</p>
      </div>
    );
  }
  const words = entry.render?.fields.find((field) => field.fieldId === wordsFieldId)?.text ?? "";
  // Written as every other date of the screens, and read left to right inside an Arabic sentence.
  const duplicateDate = entry.duplicateAt ? isolated(formatTimeDayText(entry.duplicateAt)) : "";
  return (
    <div className="flex flex-col gap-2 text-sm" data-testid="batch-detail">
      {entry.render && <ChequePreview render={entry.render} />}
      <div className="font-medium">{isolated(`${entry.position} / ${rowCount}`)}</div>
      <div className="flex flex-wrap gap-1">
        {entry.warnings.map((warning) => (
          <Badge key={warning} tone={reviewWarningTones[warning]}>
            {t(`review.warnings.${warning}`)}
          </Badge>
        ))}
      </div>
      {entry.warnings.map((warning) => (
        <p key={warning}>{t(`review.sentences.${warning}`, { date: duplicateDate })}</p>
      ))}
      {entry.warnings.some((warning) => amountBlockingWarnings.has(warning)) && <p data-blocked-amount="">{t("review.blockedAmount")}</p>}
      {entry.friday && <p>{t("review.fridayText")}</p>}
      <dl className="grid grid-cols-[auto_minmax(0,1fr)] gap-x-3 gap-y-1">
        <dt className="text-fg-muted">{t("review.columns.date")}</dt>
        <dd>{isolated(formatDayText(entry.values.date))}</dd>
        {payeeField && (
          <>
            <dt className="text-fg-muted">{t("review.columns.payee")}</dt>
            <IsolatedText as="dd" text={entry.values.payee} />
          </>
        )}
        <dt className="text-fg-muted">{t("review.columns.amount")}</dt>
        <dd>{entry.values.amount === "" && entry.row.amountCell ? <IsolatedText text={entry.row.amountCell} /> : isolated(formatAmountText(entry.values.amount))}</dd>
        {fields.map((field) => (
          <FieldPair key={field.id} label={labelIn(field.label, lang)} value={entry.values.fields[field.id] ?? ""} />
        ))}
        {entry.row.sourceRow !== null && <FieldPair label={t("review.detail.sheetRow")} value={isolated(String(entry.row.sourceRow))} />}
        {words && <FieldPair label={t("review.columns.words")} value={words} />}
      </dl>
      <p className="text-fg-muted">{t("review.detail.editHint")}</p>
    </div>
  );
}

function FieldPair({ label, value }: { label: string; value: string }) {
  return (
    <>
      <dt className="text-fg-muted">{label}</dt>
      <IsolatedText as="dd" text={value} />
    </>
  );
}
