/**
 * The print dialog in its batch variant: which rows go out (the selection, or every row from the
 * start row), what it warns about first, the parts it prints in, and the PDF it saves instead.
 */
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { missingImageLabels } from "@/app/files";
import type { FieldLanguage, Template } from "@/app/model/template";
import { pdfNotRecordedTexts, type PrinterProfilesChoice } from "@/app/print";
import { useToast } from "@/app/ui";
import { PrintDialog } from "@/features/print";
import { BatchPrintOptions } from "./BatchPrintOptions";
import { batchParts, finishBatchRun, printableRows, type BatchPrintContext } from "./batchPrint";
import { isOnPaper } from "./batchRows";
import { batchStore } from "./batchStore";
import { batchPrintWarnings, repeatCount } from "./printWarnings";
import type { RowReview } from "./reviewCache";
import { saveBatchPdf } from "./saveBatchPdf";

export type BatchPrintMode = "all" | "selection";

export interface BatchPrintDialogProps {
  /** What is printed; null: the dialog is closed. */
  mode: BatchPrintMode | null;
  onClose(): void;
  template: Template;
  lang: FieldLanguage;
  context: BatchPrintContext;
  printers: PrinterProfilesChoice;
  entries: readonly RowReview[];
  /** Rows whose text does not fit: left out of printing and of the PDF. */
  blocked: ReadonlySet<string>;
  /** Some rows were recorded as printed. */
  onRecorded(): void;
}

export function BatchPrintDialog({ mode, onClose, template, lang, context, printers, entries, blocked, onRecorded }: BatchPrintDialogProps) {
  const { t } = useTranslation(["batch", "common", "transfer"]);
  const navigate = useNavigate();
  const toast = useToast();
  const rows = batchStore((state) => state.rows);
  const selection = batchStore((state) => state.selection);
  const resumeFrom = batchStore((state) => state.resumeFrom);

  const printable = useMemo(
    () => (mode === null ? [] : printableRows(batchStore.getState(), { selectionOnly: mode === "selection", blocked })),
    // The rows and the start row decide what prints; read again whenever they change.
    [mode, blocked, rows, resumeFrom, selection],
  );
  const missing = missingImageLabels(template, lang);
  const missingText = missing ? t("transfer:missingImage.warning", { labels: missing }) : null;
  const { warnings, again } = useMemo(() => {
    if (mode === null) return { warnings: [], again: 0 };
    const byId = new Map(entries.map((entry) => [entry.id, entry]));
    const candidates = mode === "selection" ? entries.filter((entry) => selection.includes(entry.id)) : entries.filter((entry) => entry.position >= resumeFrom);
    const blockedEntries = candidates.filter((entry) => !isOnPaper(entry.row) && blocked.has(entry.id));
    const printableEntries = printable.map((row) => byId.get(row.id)).filter((entry): entry is RowReview => entry !== undefined);
    return {
      warnings: batchPrintWarnings(t, rows.length, blockedEntries, printableEntries, missingText),
      again: repeatCount(printableEntries),
    };
  }, [mode, entries, selection, resumeFrom, blocked, printable, rows.length, t, missingText]);

  const finished = (count: number, ending?: "cancelled") => {
    finishBatchRun(batchStore);
    if (count === 0) return;
    onRecorded();
    // After a cancel this one message also says what the cancel left unrecorded: the dialog is
    // told (`reportsRecordedCancel`) not to say it apart.
    toast.show({
      tone: "success",
      title: t("print.printed", { count }),
      ...(ending === "cancelled" ? { body: t("print:cancelledAfter", { count }) } : {}),
      action: { label: t("print.viewHistory"), onClick: () => navigate("/history") },
    });
  };

  const exportPdf = async () => {
    const outcome = await saveBatchPdf(context, printable);
    if (outcome.kind === "saved") toast.show({ tone: "success", title: t("print.pdfSaved") });
    else if (outcome.kind === "notRecorded") {
      console.error("batch: the saved PDF could not be recorded", outcome.error);
      toast.show({ tone: "warning", ...pdfNotRecordedTexts(t, outcome.path, outcome.error), durationMs: 0 });
    }
  };

  return (
    <PrintDialog
      open={mode !== null}
      onClose={onClose}
      count={printable.length}
      variant="batch"
      printers={printers}
      warnings={warnings}
      printAgain={again > 0 ? t("printDialog.printAgain", { count: again }) : null}
      onReviewFirst={() => {
        onClose();
        batchStore.getState().set({ reviewFilter: "attention" });
      }}
      sizes={printable.map(() => ({ widthMm: template.widthMm, heightMm: template.heightMm }))}
      templateId={template.id}
      parts={() => batchParts(context, printable, batchStore.getState().pauseAfterFirst)}
      exportPdf={exportPdf}
      onAdjustOffset={() => {
        const first = printable[0];
        if (mode !== "selection" && first) {
          batchStore.getState().set({ resumeFrom: batchStore.getState().rows.findIndex((row) => row.id === first.id) + 1 });
        }
        navigate("/settings");
      }}
      onFinished={finished}
      reportsRecordedCancel
      options={({ pdf }) => <BatchPrintOptions startRow={mode === "all"} pdf={pdf} rowCount={rows.length} />}
    />
  );
}
