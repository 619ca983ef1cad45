/**
 * Every cheque of the batch with its checks: single values edited in place, the cheques previewed,
 * and the batch printed in parts or saved as one PDF through the print dialog.
 */
import { Eye, Printer } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { ChequePreview } from "@/app/cheque";
import { getServices } from "@/app/data/services";
import { missingImageLabels, safeFileName } from "@/app/files";
import { chequeCurrency } from "@/app/model/cheque";
import { formatDayText, todayIso } from "@/app/model/dates";
import { formatAmountText, sumAmounts } from "@/app/model/money";
import type { Template } from "@/app/model/template";
import { exportChequesPdf, printErrorText, usePrinterProfiles, usePrintRequest } from "@/app/print";
import { getTextMeasurer, useFontsReady, useWordsSettings } from "@/app/render";
import { RunLanguagePicker, touchPayees } from "@/app/run";
import { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import {
  Badge,
  Button,
  Checkbox,
  DataGrid,
  Disclosure,
  Drawer,
  EmptyState,
  FormField,
  IsolatedText,
  NoticeBanner,
  NumberInput,
  PageHeader,
  SegmentedControl,
  TruncatedText,
  useToast,
  type DataGridColumn,
  type Tone,
} from "@/app/ui";
import { PrintDialog } from "@/features/print";
import { BatchDefaultsFields } from "./BatchDefaultsFields";
import { BatchPreviewDialog } from "./BatchPreviewDialog";
import { BatchStepHeader } from "./BatchStepHeader";
import { answerSentRows, batchParts, exportBatchPdf, finishBatchRun, printableRows, type BatchPrintContext } from "./batchPrint";
import { editRow, isOnPaper, type RowKey } from "./batchRows";
import { batchStore } from "./batchStore";
import { batchFields } from "./mapping";
import { noticeTexts } from "./noticeTexts";
import { batchPrintWarnings } from "./printWarnings";
import { filterEntries, hasPayeeField, loadPrintedKeys, reviewCounts, reviewFilters, reviewWarningTones, type PrintedKeys, type ReviewFilter } from "./review";
import { createReviewer, type RowReview } from "./reviewCache";
import { createRowSnapshots } from "./rowRun";
import { SentRowsQuestion } from "./SentRowsQuestion";
import { effectiveLanguage } from "@/app/i18n/languages";

const NO_PRINTED: PrintedKeys = new Map();

/** The status cell: printed or sent, else the first warning (and how many more), else Friday, edited, ready. */
function statusOf(entry: RowReview): { tone: Tone; key: string; more: number } {
  if (entry.row.status === "printed") return { tone: "success", key: "review.status.printed", more: 0 };
  if (entry.row.status === "sent") return { tone: "warning", key: "review.status.sent", more: 0 };
  const [first, ...rest] = entry.warnings;
  if (first) return { tone: reviewWarningTones[first], key: `review.warnings.${first}`, more: rest.length };
  if (entry.friday) return { tone: "info", key: "review.status.friday", more: 0 };
  if (entry.row.edited.length > 0) return { tone: "info", key: "review.status.edited", more: 0 };
  return { tone: "neutral", key: "review.status.ready", more: 0 };
}

function rowTone(entry: RowReview): Tone {
  if (entry.row.status === "printed") return "success";
  if (entry.row.status === "sent") return "warning";
  const first = entry.warnings[0];
  if (first) return reviewWarningTones[first];
  return entry.friday ? "info" : "neutral";
}

/** Numbers and dates read left to right inside right-to-left text. */
const isolated = (text: string) => `\u2066${text}\u2069`;

function weekday(date: string, locale: string): string {
  const at = Date.parse(`${date}T00:00:00Z`);
  return Number.isNaN(at) ? "" : new Intl.DateTimeFormat(locale, { weekday: "short", timeZone: "UTC" }).format(at);
}

export function BatchReviewStep({ template }: { template: Template }) {
  const { t, i18n } = useTranslation(["batch", "common", "transfer"]);
  const lang: "ar" | "en" = effectiveLanguage(i18n.language);
  const locale = lang === "ar" ? "ar-EG-u-nu-latn" : "en-GB";
  const navigate = useNavigate();
  const toast = useToast();
  const sizeClass = useWindowWidthClass();
  const words = useWordsSettings();
  const fontsReady = useFontsReady();
  const printers = usePrinterProfiles();

  const rows = batchStore((state) => state.rows);
  const defaults = batchStore((state) => state.defaults);
  const run = batchStore((state) => state.run);
  const selection = batchStore((state) => state.selection);
  const filter = batchStore((state) => state.reviewFilter);
  const resumeFrom = batchStore((state) => state.resumeFrom);
  const pauseAfterFirst = batchStore((state) => state.pauseAfterFirst);
  const notices = batchStore((state) => state.notices);
  const isPlan = batchStore((state) => state.sourceKind === "generator");

  // Printed cheques are read again when the rows are replaced or a print is confirmed, not per edit.
  const [printed, setPrinted] = useState<PrintedKeys>(NO_PRINTED);
  const [printedEpoch, setPrintedEpoch] = useState(0);
  const rowSet = useMemo(() => rows.map((row) => row.id).join(" "), [rows]);
  useEffect(() => {
    let live = true;
    loadPrintedKeys(getServices().repos.cheques).then(
      (keys) => live && setPrinted(keys),
      (error: unknown) => console.warn("batch: could not read the printed cheques", error),
    );
    return () => {
      live = false;
    };
  }, [rowSet, printedEpoch]);

  const reviewer = useRef(createReviewer());
  const measure = fontsReady ? getTextMeasurer() : null;
  const today = todayIso();
  const shared = useMemo(
    () => ({ template, defaults, run, interfaceLanguage: lang, words, measure, today, printed }),
    [template, defaults, run, lang, words, measure, today, printed],
  );
  const entries = useMemo(() => reviewer.current(rows, shared), [rows, shared]);
  const counts = useMemo(() => reviewCounts(entries), [entries]);
  const shown = useMemo(() => filterEntries(entries, filter), [entries, filter]);
  const blocked = useMemo(() => new Set(entries.filter((entry) => entry.warnings.includes("overflow")).map((entry) => entry.id)), [entries]);
  // Rows sent and not yet answered for are neither printed nor printable.
  const unprinted = rows.filter((row) => !isOnPaper(row)).length;
  const printedCount = rows.filter((row) => row.status === "printed").length;
  const sentEntries = useMemo(
    () => entries.filter((entry) => entry.row.status === "sent").map((entry) => ({ row: entry.row, position: entry.position, date: entry.values.date, amount: entry.values.amount })),
    [entries],
  );
  const [answering, setAnswering] = useState(false);

  const [activeId, setActiveId] = useState<string | null>(null);
  const active = entries.find((entry) => entry.id === activeId) ?? null;
  const [previewOpen, setPreviewOpen] = useState(false);
  const [printMode, setPrintMode] = useState<"all" | "selection" | null>(null);

  const payeeField = hasPayeeField(template);
  const fields = useMemo(() => batchFields(template), [template]);
  const currency = chequeCurrency(template.fields, words);
  // The amount in words as the row prints it, from its render (once the print fonts are in).
  const wordsFieldId = template.fields.find((field) => field.type === "amount_words" && !field.hidden)?.id ?? null;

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

  // Fixed columns for figures and the status; the texts share what is left of the box, so the
  // whole table fits it and the status stays in view.
  const columns = useMemo<DataGridColumn<RowReview>[]>(() => {
    const pending = (entry: RowReview) => !isOnPaper(entry.row);
    const list: DataGridColumn<RowReview>[] = [
      { key: "position", header: t("review.columns.position"), width: 80, numeric: true, getValue: (e) => e.position, render: (e) => isolated(`${e.position} / ${rows.length}`) },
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
    list.push({ key: "amount", header: t("review.columns.amount"), width: 128, numeric: true, editable: pending, editor: "number", getValue: (e) => e.row.amount, render: (e) => isolated(formatAmountText(e.values.amount)) });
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
        header: (lang === "ar" ? field.label.ar : field.label.en) || field.label.en,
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
  }, [t, rows.length, sizeClass, locale, payeeField, fields, lang, isPlan, wordsFieldId]);

  const context = useMemo<BatchPrintContext>(
    () => ({
      store: batchStore,
      template,
      snapshotOfRow: createRowSnapshots(template, run, lang, words),
      cheques: getServices().repos.cheques,
      batches: getServices().repos.batches,
      touchPayees: (names) => touchPayees(names),
      now: () => new Date().toISOString(),
    }),
    [template, run, lang, words],
  );

  const printable = useMemo(
    () => (printMode === null ? [] : printableRows(batchStore.getState(), { selectionOnly: printMode === "selection", blocked })),
    // The rows and the start row decide what prints; read again whenever they change.
    [printMode, blocked, rows, resumeFrom, selection],
  );
  const missing = missingImageLabels(template, lang);
  const missingText = missing ? t("transfer:missingImage.warning", { labels: missing }) : null;
  const warnings = useMemo(() => {
    if (printMode === null) return [];
    const byId = new Map(entries.map((entry) => [entry.id, entry]));
    const candidates = printMode === "selection" ? entries.filter((entry) => selection.includes(entry.id)) : entries.filter((entry) => entry.position >= resumeFrom);
    const blockedEntries = candidates.filter((entry) => !isOnPaper(entry.row) && blocked.has(entry.id));
    const printableEntries = printable.map((row) => byId.get(row.id)).filter((entry): entry is RowReview => entry !== undefined);
    return batchPrintWarnings(t, rows.length, blockedEntries, printableEntries, missingText);
  }, [printMode, entries, selection, resumeFrom, blocked, printable, rows.length, t, missingText]);

  // Until the print fonts are in, no row is known to overflow: printing then would send cheques
  // whose text does not fit.
  usePrintRequest(() => setPrintMode("all"), fontsReady && unprinted > 0 && printMode === null && !previewOpen);

  const finished = (count: number) => {
    finishBatchRun(batchStore);
    if (count > 0) {
      setPrintedEpoch((n) => n + 1);
      toast.show({
        tone: "success",
        title: t("print.printed", { count }),
        action: { label: t("print.viewHistory"), onClick: () => navigate("/history") },
      });
    }
  };

  const answerSent = async (good: number) => {
    setAnswering(true);
    try {
      await answerSentRows(context, good);
      setPrintedEpoch((n) => n + 1);
      toast.show({ tone: "success", title: t("review.sent.saved") });
    } catch (error) {
      toast.show({ tone: "danger", title: t("common:errors.generic"), body: printErrorText(t, error) });
    } finally {
      setAnswering(false);
    }
  };

  const exportPdf = async () => {
    const path = await exportBatchPdf(context, printable, {
      exportPdf: (jobs, name) => exportChequesPdf(jobs, name),
      safeFileName,
      today: todayIso(),
    });
    if (path !== null) toast.show({ tone: "success", title: t("print.pdfSaved") });
  };

  const total = useMemo(() => sumAmounts(entries.map((entry) => entry.values.amount).filter((amount) => amount !== "")), [entries]);
  const filterOptions = reviewFilters(counts).map((key) => ({ value: key, label: t(`review.filter.${key}`, { count: counts[key === "attention" ? "attention" : key] }) }));
  const defaultsOpenAtFirst = payeeField && defaults.payee.trim() === "" && rows.some((row) => row.payee.trim() === "");
  const selectedCount = selection.length;

  const activeWords = active?.render?.fields.find((field) => field.fieldId === wordsFieldId)?.text ?? "";
  const detail = (
    <div className="flex flex-col gap-2 text-sm" data-testid="batch-detail">
      {active ? (
        <>
          {active.render && <ChequePreview render={active.render} />}
          <div className="font-medium">{isolated(`${active.position} / ${rows.length}`)}</div>
          <div className="flex flex-wrap gap-1">
            {active.warnings.map((warning) => (
              <Badge key={warning} tone={reviewWarningTones[warning]}>
                {t(`review.warnings.${warning}`)}
              </Badge>
            ))}
          </div>
          {active.warnings.map((warning) => (
            <p key={warning}>
              {t(`review.sentences.${warning}`, {
                date: active.duplicateAt ? new Intl.DateTimeFormat(locale, { dateStyle: "short" }).format(new Date(active.duplicateAt)) : "",
              })}
            </p>
          ))}
          {active.friday && <p>{t("review.fridayText")}</p>}
          <dl className="grid grid-cols-[auto_minmax(0,1fr)] gap-x-3 gap-y-1">
            <dt className="text-fg-muted">{t("review.columns.date")}</dt>
            <dd>{isolated(formatDayText(active.values.date))}</dd>
            {payeeField && (
              <>
                <dt className="text-fg-muted">{t("review.columns.payee")}</dt>
                <IsolatedText as="dd" text={active.values.payee} />
              </>
            )}
            <dt className="text-fg-muted">{t("review.columns.amount")}</dt>
            <dd>{isolated(formatAmountText(active.values.amount))}</dd>
            {fields.map((field) => (
              <FieldPair key={field.id} label={(lang === "ar" ? field.label.ar : field.label.en) || field.label.en} value={active.values.fields[field.id] ?? ""} />
            ))}
            {active.row.sourceRow !== null && <FieldPair label={t("review.detail.sheetRow")} value={isolated(String(active.row.sourceRow))} />}
            {activeWords && <FieldPair label={t("review.columns.words")} value={activeWords} />}
          </dl>
          <p className="text-fg-muted">{t("review.detail.editHint")}</p>
        </>
      ) : (
        <p className="text-fg-muted">{t("review.detail.none")}</p>
      )}
    </div>
  );

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3" data-testid="batch-review">
      <BatchStepHeader>
        <PageHeader
          title={t("review.title")}
          subtitle={<TruncatedText text={template.name} />}
          actions={
            <div className="flex flex-wrap gap-2">
              <Button disabled={!fontsReady || selectedCount === 0 || selectedCount === rows.length} onClick={() => setPrintMode("selection")}>
                {t("review.printSelected", { count: selectedCount })}
              </Button>
              <Button icon={Eye} onClick={() => setPreviewOpen(true)} disabled={rows.length === 0}>
                {t("review.preview")}
              </Button>
              <Button variant="primary" icon={Printer} disabled={!fontsReady || unprinted === 0} onClick={() => setPrintMode("all")}>
                {t("review.printAll", { count: unprinted })}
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
        <SentRowsQuestion rows={sentEntries} count={rows.length} busy={answering} onAnswer={(good) => void answerSent(good)} />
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
        <span>{t("review.printedCount", { count: printedCount })}</span>
        <span>{counts.attention > 0 ? t("review.attention", { count: counts.attention }) : t("review.noWarnings")}</span>
      </footer>
      {!fontsReady && <NoticeBanner tone="info" body={t("source.reading")} placement="inline" role="none" />}
      <BatchPreviewDialog open={previewOpen} onClose={() => setPreviewOpen(false)} entries={entries} template={template} />
      <PrintDialog
        open={printMode !== null}
        onClose={() => setPrintMode(null)}
        count={printable.length}
        variant="batch"
        printers={printers}
        warnings={warnings}
        onReviewFirst={() => {
          setPrintMode(null);
          batchStore.getState().set({ reviewFilter: "attention" });
        }}
        sizes={printable.map(() => ({ widthMm: template.widthMm, heightMm: template.heightMm }))}
        templateId={template.id}
        parts={() => batchParts(context, printable, batchStore.getState().pauseAfterFirst)}
        exportPdf={exportPdf}
        onAdjustOffset={() => {
          const first = printable[0];
          if (printMode !== "selection" && first) {
            batchStore.getState().set({ resumeFrom: batchStore.getState().rows.findIndex((row) => row.id === first.id) + 1 });
          }
          navigate("/settings");
        }}
        onFinished={finished}
        options={({ pdf }) => (
          <div className="flex flex-col gap-3">
            {printMode === "all" && (
              <FormField label={t("print.startFrom")} htmlFor="batch-start-from">
                <NumberInput
                  id="batch-start-from"
                  value={resumeFrom}
                  min={1}
                  max={Math.max(1, rows.length)}
                  onChange={(value) => batchStore.getState().set({ resumeFrom: Math.max(1, Math.min(rows.length, Math.round(value ?? 1))) })}
                />
              </FormField>
            )}
            {!pdf && (
              <Checkbox checked={pauseAfterFirst} onChange={(checked) => batchStore.getState().set({ pauseAfterFirst: checked })} label={t("print.pause")} />
            )}
          </div>
        )}
      />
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
