/**
 * Every cheque of the batch with its checks: single values edited in place, the cheques previewed,
 * and the batch printed in parts or saved as one PDF through the print dialog.
 */
import { Eye, Printer } from "lucide-react";
import { useCallback, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { effectiveLanguage } from "@/app/i18n/languages";
import { chequeCurrency } from "@/app/model/cheque";
import { todayIso } from "@/app/model/dates";
import { formatAmountText, sumAmounts } from "@/app/model/money";
import type { Template } from "@/app/model/template";
import { owedCancelTexts, printErrorText, recordAnswer, usePrinterProfiles, usePrintRequest } from "@/app/print";
import { useFontsReady, useWordsSettings } from "@/app/render";
import { RunLanguagePicker } from "@/app/run";
import { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import { Badge, Button, DataGrid, Disclosure, Drawer, EmptyState, FormField, NoticeBanner, PageHeader, SegmentedControl, TruncatedText, useToast } from "@/app/ui";
import { BatchDefaultsFields } from "./BatchDefaultsFields";
import { BatchPreviewDialog } from "./BatchPreviewDialog";
import { BatchPrintDialog, type BatchPrintMode } from "./BatchPrintDialog";
import { BatchRowDetail } from "./BatchRowDetail";
import { BatchStepHeader } from "./BatchStepHeader";
import { FittingNotice } from "./FittingNotice";
import { answerSentRows, printAllCount } from "./batchPrint";
import { editRow, type BatchRow, type RowKey } from "./batchRows";
import { batchStore } from "./batchStore";
import { batchFields } from "./mapping";
import { noticeTexts } from "./noticeTexts";
import { filterEntries, hasPayeeField, isBlocked, reviewCounts, reviewFilters, type ReviewFilter } from "./review";
import { createReviewer } from "./reviewCache";
import { rowTone, useReviewColumns } from "./reviewColumns";
import { SentRowsQuestion } from "./SentRowsQuestion";
import { useBatchPrintContext } from "./useBatchPrintContext";
import { useFittedMeasure } from "./useFittedMeasure";
import { usePrintedKeys } from "./usePrintedKeys";

/** Counted in one pass: a batch of 200,000 rows is not copied to be counted. */
function printedCount(rows: readonly BatchRow[]): number {
  let count = 0;
  for (const row of rows) if (row.status === "printed") count++;
  return count;
}

export function BatchReviewStep({ template }: { template: Template }) {
  const { t, i18n } = useTranslation(["batch", "common", "transfer"]);
  const lang = effectiveLanguage(i18n.language);
  const toast = useToast();
  const sizeClass = useWindowWidthClass();
  const words = useWordsSettings();
  const fontsReady = useFontsReady();
  const printers = usePrinterProfiles();

  const rows = batchStore((state) => state.rows);
  const defaults = batchStore((state) => state.defaults);
  const run = batchStore((state) => state.run);
  const selection = batchStore((state) => state.selection);
  const resumeFrom = batchStore((state) => state.resumeFrom);
  const filter = batchStore((state) => state.reviewFilter);
  const notices = batchStore((state) => state.notices);
  const isPlan = batchStore((state) => state.sourceKind === "generator");
  const batchId = batchStore((state) => state.batchId);

  const { printed, reload: reloadPrinted } = usePrintedKeys(rows);
  const reviewer = useRef(createReviewer());
  // Until the rows are fitted with the print fonts, no row is known to overflow: nothing prints then.
  const { measure, progress: fitting } = useFittedMeasure(reviewer.current, rows.length, fontsReady, words);
  const fitted = measure !== null;
  const today = todayIso();
  const shared = useMemo(
    () => ({ template, defaults, run, interfaceLanguage: lang, words, measure, today, printed }),
    [template, defaults, run, lang, words, measure, today, printed],
  );
  const entries = useMemo(() => reviewer.current(rows, shared), [rows, shared]);
  const counts = useMemo(() => reviewCounts(entries), [entries]);
  const shown = useMemo(() => filterEntries(entries, filter), [entries, filter]);
  const blocked = useMemo(() => new Set(entries.filter((entry) => isBlocked(entry.warnings)).map((entry) => entry.id)), [entries]);
  const printedRows = useMemo(() => printedCount(rows), [rows]);
  // The button names what its dialog will print: neither blocked rows, nor rows sent and not yet
  // answered for, nor rows before the start row.
  const printAll = useMemo(() => printAllCount({ rows, resumeFrom }, blocked), [rows, resumeFrom, blocked]);
  const sentEntries = useMemo(
    () => entries.filter((entry) => entry.row.status === "sent").map((entry) => ({ row: entry.row, position: entry.position, date: entry.values.date, amount: entry.values.amount })),
    [entries],
  );
  const [answering, setAnswering] = useState(false);

  const [activeId, setActiveId] = useState<string | null>(null);
  const active = entries.find((entry) => entry.id === activeId) ?? null;
  const [previewOpen, setPreviewOpen] = useState(false);
  const [printMode, setPrintMode] = useState<BatchPrintMode | null>(null);
  const openPrintAll = useCallback(() => {
    if (batchStore.getState().resumeFrom !== printAll.from) batchStore.getState().set({ resumeFrom: printAll.from });
    setPrintMode("all");
  }, [printAll.from]);

  const payeeField = hasPayeeField(template);
  const fields = useMemo(() => batchFields(template), [template]);
  const currency = chequeCurrency(template.fields, words);
  // The amount in words as the row prints it, from its render (once the print fonts are in).
  const wordsFieldId = template.fields.find((field) => field.type === "amount_words" && !field.hidden)?.id ?? null;
  const columns = useReviewColumns({ rowCount: rows.length, sizeClass, lang, payeeField, fields, isPlan, wordsFieldId });
  const context = useBatchPrintContext(template, run, lang, words);

  const edit = useCallback(
    (rowId: string, key: string, text: string) => {
      const row = batchStore.getState().rows.find((candidate) => candidate.id === rowId);
      if (!row) return;
      const result = editRow(row, key as RowKey, text);
      if ("change" in result) {
        batchStore.getState().updateRow(rowId, result.change);
        return;
      }
      if (result.refused === "printed") return;
      toast.show({ tone: "warning", title: t(`review.toasts.${result.refused}`) });
    },
    [t, toast],
  );

  // Until the rows are fitted, no row is known to overflow: printing then would send cheques whose
  // text does not fit.
  usePrintRequest(openPrintAll, fitted && printAll.count > 0 && printMode === null && !previewOpen);

  const answerSent = async (good: number) => {
    setAnswering(true);
    try {
      // What may still print of the rows the user says did not come out is taken off the printer's
      // queue before anything is recorded; an answer of all leaves it to print.
      const notPrinted = sentEntries.length - good;
      const { owed } = await recordAnswer(
        batchId === null ? null : { batch: batchId },
        good >= sentEntries.length,
        () => answerSentRows(context, good),
        () => toast.show({ tone: "info", title: t("print:answer.cancelled", { count: notPrinted }) }),
      );
      reloadPrinted();
      // One message of the answer saved: the one that also says what may still print, when so.
      if (owed > 0) toast.show({ tone: "warning", ...owedCancelTexts(t, notPrinted), durationMs: 0 });
      else toast.show({ tone: "success", title: t("review.sent.saved") });
    } catch (error) {
      // The question stays until it is answered: it is asked again.
      toast.show({ tone: "danger", title: t("common:errors.generic"), body: printErrorText(t, error, { asksAgain: true }) });
    } finally {
      setAnswering(false);
    }
  };

  const total = useMemo(() => sumAmounts(entries, (entry) => entry.values.amount), [entries]);
  const filterOptions = reviewFilters(counts).map((key) => ({ value: key, label: t(`review.filter.${key}`, { count: counts[key === "attention" ? "attention" : key] }) }));
  const defaultsOpenAtFirst = payeeField && defaults.payee.trim() === "" && rows.some((row) => row.payee.trim() === "");
  const selectedCount = selection.length;
  const detail = <BatchRowDetail entry={active} rowCount={rows.length} payeeField={payeeField} fields={fields} wordsFieldId={wordsFieldId} />;

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3" data-testid="batch-review">
      <BatchStepHeader>
        <PageHeader
          title={t("review.title")}
          subtitle={<TruncatedText text={template.name} />}
          actions={
            <div className="flex flex-wrap gap-2">
              <Button disabled={!fitted || selectedCount === 0 || selectedCount === rows.length} onClick={() => setPrintMode("selection")}>
                {t("review.printSelected", { count: selectedCount })}
              </Button>
              {/* A cheque is drawn once its row is fitted: a preview meanwhile would be blank. */}
              <Button icon={Eye} onClick={() => setPreviewOpen(true)} disabled={rows.length === 0 || fitting !== null}>
                {t("review.preview")}
              </Button>
              <Button variant="primary" icon={Printer} disabled={!fitted || printAll.count === 0} onClick={openPrintAll}>
                {t("review.printAll", { count: printAll.count })}
              </Button>
            </div>
          }
        />
      </BatchStepHeader>
      <div className="flex flex-wrap items-center gap-3">
        <FormField label={t("review.filter.label")} inline>
          <SegmentedControl<ReviewFilter>
            ariaLabel={t("review.filter.label")}
            value={filter === "fridays" && counts.fridays === 0 ? "all" : filter}
            onChange={(value) => batchStore.getState().set({ reviewFilter: value })}
            options={filterOptions as { value: ReviewFilter; label: string }[]}
          />
        </FormField>
        <RunLanguagePicker
          value={run}
          onChange={(value) => batchStore.getState().set({ run: value })}
          templateLanguages={template.languages}
          followsPayee={payeeField ? "rows" : null}
        />
        {noticeTexts(t, notices, false).map((notice, i) => (
          <Badge key={i} tone={notice.tone}>
            {notice.text}
          </Badge>
        ))}
      </div>
      {sentEntries.length > 0 && printMode === null && (
        <SentRowsQuestion rows={sentEntries} count={rows.length} batchId={batchId} busy={answering} onAnswer={(good) => void answerSent(good)} />
      )}
      {(payeeField || fields.length > 0) && (
        <Disclosure title={t("review.defaultsTitle")} defaultOpen={defaultsOpenAtFirst}>
          <p className="mb-2 text-sm text-fg-muted">{t("review.defaultsBody")}</p>
          <BatchDefaultsFields template={template} payee={payeeField} fields={fields} idPrefix="batch-review-default" />
        </Disclosure>
      )}
      <div className="flex min-h-0 flex-1 gap-3">
        <div className="min-w-0 flex-1">
          {shown.length === 0 && filter !== "all" ? (
            <EmptyState
              title={filter === "attention" ? t("review.emptyAttention") : t("review.emptyFilter")}
              body={filter === "attention" ? t("review.emptyAttentionBody") : undefined}
              action={<Button onClick={() => batchStore.getState().set({ reviewFilter: "all" })}>{t("review.showAll")}</Button>}
            />
          ) : (
            <DataGrid
              ariaLabel={t("review.tableLabel")}
              columns={columns}
              rows={shown}
              onCellEdit={edit}
              rowStatus={rowTone}
              selection={selection}
              onSelectionChange={(ids) => batchStore.getState().set({ selection: ids })}
              onRowClick={(entry) => setActiveId(entry.id)}
              activeRowId={activeId}
              selectAllLabel={t("review.selectAll")}
              selectRowLabel={t("review.selectRow")}
              maxHeight="100%"
              tableLayout="fixed"
              dense
            />
          )}
        </div>
        {sizeClass === "wide" && <aside className="w-80 shrink-0 overflow-auto rounded-lg border border-border bg-surface p-3">{detail}</aside>}
      </div>
      {sizeClass !== "wide" && (
        <Drawer open={active !== null} onClose={() => setActiveId(null)} title={t("review.detail.title")} side="end">
          {detail}
        </Drawer>
      )}
      <footer className="flex flex-wrap gap-3 text-sm text-fg-muted" data-testid="batch-footer">
        <span>{t("review.footer", { count: rows.length, total: formatAmountText(total), currency })}</span>
        <span>{t("review.printedCount", { count: printedRows })}</span>
        {/* "No warnings" only once every row has been fitted: an overflow is a warning too. */}
        <span>{counts.attention > 0 ? t("review.attention", { count: counts.attention }) : fitted ? t("review.noWarnings") : null}</span>
      </footer>
      {!fontsReady && <NoticeBanner tone="info" body={t("source.reading")} placement="inline" role="none" />}
      {fitting && <FittingNotice progress={fitting} />}
      <BatchPreviewDialog open={previewOpen} onClose={() => setPreviewOpen(false)} entries={entries} template={template} />
      <BatchPrintDialog
        mode={printMode}
        onClose={() => setPrintMode(null)}
        template={template}
        lang={lang}
        context={context}
        printers={printers}
        entries={entries}
        blocked={blocked}
        onRecorded={reloadPrinted}
      />
    </div>
  );
}
