/** One batch of the history: its header with the facts the filters leave, and its cheques oldest first. */
import { useCallback, useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { textDirection } from "@/app/i18n";
import { useLocation, useNavigate, useParams } from "react-router-dom";
import { getServices } from "@/app/data/services";
import { Button, Drawer } from "@/app/ui";
import { BatchDetailHeader, type BatchDetailFact } from "@/features/batch";
import { batchTitle, batchTitleDir } from "./batchCard";
import { FiltersButton } from "./FiltersButton";
import { filterParamsOnly, historyQueryFromFilters, MAX_HISTORY_PAGES, readPages } from "./filters";
import { chequeDateRange, useHistoryFormats } from "./formats";
import { BatchActions, ExportExcelButton } from "./HistoryActionButtons";
import { HistoryFilterForm } from "./HistoryFilterForm";
import { HistorySearchBox } from "./HistorySearchBox";
import { HistoryTable } from "./HistoryTable";
import { HistoryTotalsLine } from "./HistoryTotalsLine";
import { LoadMoreButton } from "./LoadMoreButton";
import { HistoryFirstLoad, ReadFailedBanner } from "./ReadFailedBanner";
import { useHistoryFilters } from "./useHistoryFilters";
import { useBatchLists } from "./useHistoryLists";
import { useHistoryActions } from "./useHistoryActions";
import { useHistoryTemplates } from "./useHistoryTemplates";
import { formatAmountText } from "@/app/model/money";

export function HistoryBatchScreen() {
  const { t, i18n } = useTranslation("history");
  const { batchId = "" } = useParams();
  const navigate = useNavigate();
  const location = useLocation();
  const history = useHistoryFilters();
  const { params, setParams, filters } = history;
  const pages = readPages(params);
  const query = useMemo(() => historyQueryFromFilters(filters), [filters]);
  const queryKey = JSON.stringify(query);
  const formats = useHistoryFormats(i18n.language);
  // The stored templates are read before the lists (the cards' bank tiles), the deleted ones after.
  const [listsRead, setListsRead] = useState(false);
  const { templates, deletedTemplates } = useHistoryTemplates(listsRead);
  const [reloads, setReloads] = useState(0);
  const reload = useCallback(() => setReloads((count) => count + 1), []);
  const { loaded, failed } = useBatchLists(getServices().repos.history, batchId, query, history.any, pages, reloads);
  useEffect(() => {
    if (loaded !== null || failed) setListsRead(true);
  }, [loaded, failed]);
  const lists = loaded?.data ?? null;
  const [selection, setSelection] = useState<string[]>([]);
  const [drawerOpen, setDrawerOpen] = useState(false);
  const titled = lists?.shown ?? lists?.whole ?? null;
  const plainTitle = titled ? batchTitle(t, formats.day, titled) : "";
  const actions = useHistoryActions({ onChanged: reload, pdfName: plainTitle || t("sheetName") });

  // Selected cheques the new filters hide must not be acted on unseen.
  // An empty selection is kept as it is: a new empty one on mounting would draw the screen again.
  useEffect(() => setSelection((current) => (current.length === 0 ? current : [])), [queryKey, batchId]);

  const back = () => {
    // Arrived from within the program: the page before holds the history as it was left.
    if (location.key !== "default") {
      navigate(-1);
      return;
    }
    const kept = filterParamsOnly(history.withDrafts(params));
    kept.set("last", batchId);
    navigate(`/history?${kept.toString()}`);
  };
  const loadMore = () => {
    const changed = new URLSearchParams(params);
    changed.set("n", String(pages + 1));
    setParams(changed, { replace: true });
  };

  const banner = failed && <ReadFailedBanner onRetry={reload} />;
  if (!lists) return <HistoryFirstLoad failed={failed} onRetry={reload} marker={{ "data-history-batch": "loading" }} />;

  const batch = lists.shown ?? lists.whole;
  if (!batch) {
    return (
      <div className="flex flex-col gap-4 px-6 py-5" data-history-batch="gone">
        {banner}
        <BatchDetailHeader backLabel={t("detail.back")} onBack={back} title={t("detail.gone")} titleDir="inherit" facts={[]} />
      </div>
    );
  }

  const { shown } = lists;
  const templateName = batch.templateName || templates.find((template) => template.id === batch.templateId)?.name || t("card.noTemplate");
  const dates = shown ? chequeDateRange(shown.chequeFrom, shown.chequeTo, textDirection(i18n.language) === "rtl") : "";
  const facts: BatchDetailFact[] = [
    ...(shown?.payee ? [{ label: t("detail.payee"), value: shown.payee }] : []),
    { label: t("detail.template"), value: templateName },
    { label: t("detail.created"), value: formats.day(batch.createdAt) },
    { label: t("detail.cheques"), value: t("card.cheques", { count: shown?.count ?? 0 }) },
    { label: t("detail.printedTotal"), value: formatAmountText(shown?.printedTotal ?? "0.00") },
    { label: t("detail.exportedTotal"), value: formatAmountText(shown?.exportedTotal ?? "0.00") },
    ...(shown && shown.statusCounts.draft > 0 ? [{ label: t("detail.waitingTotal"), value: formatAmountText(shown.waitingTotal) }] : []),
    ...(dates ? [{ label: t("detail.chequeDates"), value: dates }] : []),
  ];
  const canLoadMore = pages < MAX_HISTORY_PAGES && lists.rows.length < lists.summary.count;
  const chosen = new Set(selection);
  const selectedRows = lists.rows.filter((row) => chosen.has(row.id));
  // Every cheque of the batch that the filters let through, oldest first.
  const loadAll = () => getServices().repos.history.listAll({ ...query, scope: { batchId } }, "oldest");
  const title = batchTitle(t, formats.day, batch, true);
  const headerActions = (
    <>
      <ExportExcelButton
        disabled={lists.summary.count === 0}
        load={async () => (selectedRows.length > 0 ? selectedRows : loadAll())}
        name={plainTitle || t("sheetName")}
      />
      <BatchActions selected={selectedRows} loadAll={loadAll} liveCount={lists.summary.count - lists.summary.statusCounts.void} title={title} actions={actions} />
    </>
  );

  return (
    <div className="flex min-w-0 flex-col gap-4 px-6 py-5" data-history-batch="">
      <BatchDetailHeader backLabel={t("detail.back")} onBack={back} title={title} titleDir={batchTitleDir(batch)} facts={facts} actions={headerActions} />
      {banner}
      <div className="flex flex-wrap items-center gap-3">
        <FiltersButton active={history.active} onClick={() => setDrawerOpen(true)} />
        <HistorySearchBox value={filters.search} onCommit={(search) => history.set({ search })} onDraft={(search) => history.draft({ search })} />
        {history.any && (
          <Button variant="ghost" onClick={history.clear}>
            {t("filters.clear")}
          </Button>
        )}
        {selection.length > 0 && (
          <span className="text-sm text-fg-muted" data-testid="history-selected">
            {t("selectedCount", { count: selection.length })}
          </span>
        )}
        <div className="ms-auto">
          <HistoryTotalsLine summary={lists.summary} shown={lists.rows.length} totals={false} />
        </div>
      </div>
      <HistoryTable rows={lists.rows} selection={selection} onSelectionChange={setSelection} actions={actions} emptyLabel={t("single.noMatch")} />
      {canLoadMore && <LoadMoreButton onClick={loadMore} />}
      <Drawer
        open={drawerOpen}
        side="start"
        width="sm"
        title={history.active > 0 ? t("filters.buttonCount", { count: history.active }) : t("filters.button")}
        onClose={() => setDrawerOpen(false)}
        closeLabel={t("common:actions.close")}
      >
        <HistoryFilterForm
          filters={filters}
          onChange={history.set}
          onClear={history.clear}
          onDraft={history.draft}
          templates={templates}
          deletedTemplates={deletedTemplates}
          idPrefix="history-batch-filter"
        />
      </Drawer>
      {actions.overlays}
    </div>
  );
}
