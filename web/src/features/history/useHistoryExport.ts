/** The history screens' "Export to Excel": busy while it runs, a toast when it ends. */
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import type { HistoryEntry } from "../../app/data/repos/history";
import { saveToChosenFile } from "../../app/files";
import { textDirection } from "../../app/i18n";
import { profileLabel } from "../../app/print";
import { useToast } from "../../app/ui";
import { useLatest } from "../../app/ui/useLatest";
import { saveHistoryWorkbook } from "./historyExport";
import { buildHistoryWorkbook, WORKBOOK_COLUMNS } from "./historyWorkbook";
import { batchTitle } from "./batchCard";
import { useHistoryFormats } from "./formats";

export interface HistoryExport {
  exporting: boolean;
  exportRows(loader: () => Promise<readonly HistoryEntry[]>, name: string): Promise<void>;
}

export function useHistoryExport(): HistoryExport {
  const { t, i18n } = useTranslation(["history", "common", "batch"]);
  const formats = useHistoryFormats(i18n.language);
  const toast = useToast();
  const [exporting, setExporting] = useState(false);
  const latest = useLatest({ t, formats, toast });

  const exportRows = useCallback(
    async (loader: () => Promise<readonly HistoryEntry[]>, name: string) => {
      setExporting(true);
      const { t: translate, formats: { day }, toast: toasts } = latest.current;
      const tr = (key: string, values?: Record<string, unknown>) => translate(key, values) as string;
      try {
        const saved = await saveHistoryWorkbook(loader, name, {
          labels: {
            headers: WORKBOOK_COLUMNS.map((column) => tr(`history:columns.${column.key}`)),
            statusLabel: (status) => tr(`history:status.${status}`),
            printerLabel: (printer) => profileLabel(printer, tr),
            languageLabel: (language) => tr(`common:languages.${language}`),
            batchLabel: (row) =>
              batchTitle(tr, day, { sourceName: row.batchName, templateName: row.templateName, createdAt: row.batchCreatedAt ?? row.createdAt }),
            rightToLeft: textDirection(i18n.language) === "rtl",
          },
          build: buildHistoryWorkbook,
          save: saveToChosenFile,
          excelFilterName: tr("common:fileTypes.excel"),
        });
        if (saved) toasts.show({ tone: "success", title: tr("history:export.saved") });
      } catch (error) {
        console.error("history: Excel export failed", error);
        toasts.show({ tone: "danger", title: tr("common:errors.generic"), body: tr("history:export.failed") });
      } finally {
        setExporting(false);
      }
    },
    [latest],
  );

  return { exporting, exportRows };
}
