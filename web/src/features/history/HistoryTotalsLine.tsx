import { useTranslation } from "react-i18next";
import type { HistoryTotals } from "@/app/data/repos/history";
import { formatHistoryCount } from "./formats";
import { formatAmountText } from "@/app/model/money";

export interface HistoryTotalsLineProps {
  summary: HistoryTotals | null | undefined;
  /** The number of items loaded, when fewer may be shown than the summary counts. */
  shown?: number;
  totals?: boolean;
}

export function HistoryTotalsLine({ summary, shown, totals = true }: HistoryTotalsLineProps) {
  const { t } = useTranslation("history");
  if (!summary) return null;
  const parts: string[] = [];
  if (shown !== undefined && shown < summary.count) {
    parts.push(t("totals.showing", { shown: formatHistoryCount(shown), count: formatHistoryCount(summary.count) }));
  }
  if (totals) {
    parts.push(t("totals.line", { printed: formatAmountText(summary.printedTotal), exported: formatAmountText(summary.exportedTotal) }));
  }
  if (parts.length === 0) return null;
  return (
    <p dir="auto" className="text-sm text-fg-muted tabular-nums" data-testid="history-totals">
      {parts.join(" · ")}
    </p>
  );
}
