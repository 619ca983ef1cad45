/** The history: batches as cards and single cheques in a table, filtered by the page address. */
import { History as HistoryIcon } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { textDirection } from "@/app/i18n";
import { useNavigate, type Location } from "react-router-dom";
import { useBankImages } from "@/app/banks";
import { getServices } from "@/app/data/services";
import { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import { useLatest } from "@/app/ui/useLatest";
import { Button, CardGrid, Drawer, EmptyState, PageHeader, Tabs, useNearWindow } from "@/app/ui";
import { batchCardData, rememberedTranslate } from "./batchCard";
import { FiltersButton } from "./FiltersButton";
import { filterParamsOnly, historyQueryFromFilters, MAX_HISTORY_PAGES, readFilters, readPages, readTab, type HistoryTab } from "./filters";
import { firstReads } from "./firstRead";
import { formatHistoryCount, useHistoryFormats } from "./formats";
import { ExportExcelButton, SelectionActions } from "./HistoryActionButtons";
import { HistoryFilterForm } from "./HistoryFilterForm";
import { HistorySearchBox } from "./HistorySearchBox";
import { HistoryTable } from "./HistoryTable";
import { HistoryTotalsLine } from "./HistoryTotalsLine";
import { CARDS_SHOWN_AT_ONCE, ListedBatchCard } from "./ListedBatchCard";
import { LoadMoreButton } from "./LoadMoreButton";
import { HistoryFirstLoad, ReadFailedBanner } from "./ReadFailedBanner";
import { useHistoryFilters } from "./useHistoryFilters";
import { historyListsKey, readHistoryLists, useHistoryLists } from "./useHistoryLists";
import { useHistoryActions } from "./useHistoryActions";
import { useHistoryTemplates } from "./useHistoryTemplates";

/**
 * The screen's first reads, started while the last screen fades out; the screen takes them when it
 * mounts. Services not built yet leave the screen to read for itself.
 */
export function historyEntering(location: Pick<Location, "search">): void {
  let services: ReturnType<typeof getServices>;
  try {
    services = getServices();
  } catch {
    return;
  }
  const params = new URLSearchParams(location.search);
  const query = historyQueryFromFilters(readFilters(params));
  const tab = readTab(params);
  const pages = readPages(params);
  // In the order the screen would ask: the templates (the cards' bank tiles) before the lists.
  const templates = services.repos.templates.list();
  firstReads.put({ key: historyListsKey(query, tab, pages), templates, lists: readHistoryLists(services.repos.history, query, tab, pages) });
}

export function HistoryScreen() {
  const { t, i18n } = useTranslation("history");
  const navigate = useNavigate();
  const history = useHistoryFilters();
  const { params, setParams, filters } = history;
  const tab = readTab(params);
  const pages = readPages(params);
  const last = params.get("last");
  const query = useMemo(() => historyQueryFromFilters(filters), [filters]);
  const queryKey = JSON.stringify(query);
  const size = useWindowWidthClass();
  const formats = useHistoryFormats(i18n.language);
  const [first] = useState(() => firstReads.take(historyListsKey(query, tab, pages)));
  const [reloads, setReloads] = useState(0);
  const reload = useCallback(() => setReloads((count) => count + 1), []);
  const { loaded, failed } = useHistoryLists(getServices().repos.history, query, tab, pages, reloads, first?.lists ?? null, first?.listsNow ?? null);
  // The stored templates are read before the lists (the cards' bank tiles), the deleted ones after.
  const { templates, deletedTemplates } = useHistoryTemplates(loaded !== null || failed, first?.templates ?? null, first?.templatesNow ?? null);
  const lists = loaded?.data ?? null;
  const images = useBankImages(templates);
  const [selection, setSelection] = useState<string[]>([]);
  const [drawerOpen, setDrawerOpen] = useState(false);
  const actions = useHistoryActions({ onChanged: reload, pdfName: t("sheetName") });

  // An empty selection is kept as it is: a new empty one on mounting would draw the screen again.
  useEffect(() => setSelection((current) => (current.length === 0 ? current : [])), [queryKey, tab]);

  const templatesById = useMemo(() => new Map(templates.map((template) => [template.id, template])), [templates]);

  const replace = (next: URLSearchParams) => setParams(next, { replace: true });
  const changeTab = (next: HistoryTab) => {
    const changed = new URLSearchParams(params);
    if (next === "single") changed.set("tab", "single");
    else changed.delete("tab");
    changed.delete("n");
    replace(changed);
  };
  const loadMore = () => {
    const changed = new URLSearchParams(params);
    changed.set("n", String(pages + 1));
    replace(changed);
  };
  const openBatch = (batchId: string) => {
    const kept = history.withDrafts(params);
    kept.set("last", batchId);
    replace(kept);
    const carried = filterParamsOnly(kept).toString();
    navigate(`/history/batch/${encodeURIComponent(batchId)}${carried ? `?${carried}` : ""}`);
  };

  // The cards are made again only when what they show changes: the reads that land after the first
  // paint (the deleted templates, the printers) leave them as they are.
  const opens = useLatest(openBatch);
  const rtl = textDirection(i18n.language) === "rtl";
  const batches = lists?.batches ?? null;
  const cardT = useMemo(() => rememberedTranslate(t), [t]);
  const watchNear = useNearWindow();
  const cards = useMemo(
    () =>
      batches && (
        <CardGrid minCardPx={300} maxCardPx={360} label={t("batches.label")} lazyItems>
          {batches.map((batch, index) => {
            const template = templatesById.get(batch.templateId) ?? null;
            const imageUrl = template?.userImageAssetId ? (images[template.userImageAssetId] ?? null) : null;
            return (
              <ListedBatchCard
                key={batch.batchId}
                {...batchCardData(cardT, formats.day, batch, template, imageUrl, rtl)}
                selected={batch.batchId === last}
                onOpen={() => opens.current(batch.batchId)}
                nearAtOnce={index < CARDS_SHOWN_AT_ONCE}
                watchNear={watchNear}
              />
            );
          })}
        </CardGrid>
      ),
    [batches, templatesById, images, last, t, cardT, formats, rtl, opens, watchNear],
  );

  const form = (idPrefix: string) => (
    <HistoryFilterForm
      filters={filters}
      onChange={history.set}
      onClear={history.clear}
      onDraft={history.draft}
      templates={templates}
      deletedTemplates={deletedTemplates}
      idPrefix={idPrefix}
    />
  );

  const banner = failed && <ReadFailedBanner onRetry={reload} />;

  if (!lists) return <HistoryFirstLoad failed={failed} onRetry={reload} marker={{ "data-history-screen": "loading" }} />;

  if (!lists.hasAny) {
    return (
      <div className="flex flex-col gap-4 px-6 py-5" data-history-screen="empty">
        <PageHeader title={t("title")} />
        {banner}
        <EmptyState
          icon={HistoryIcon}
          ornament
          title={t("emptyAll")}
          body={t("emptyAllBody")}
          action={
            <Button variant="primary" onClick={() => navigate("/fill")}>
              {t("fillCheque")}
            </Button>
          }
        />
      </div>
    );
  }

  const cheques = lists.batched.count + lists.single.count;
  const summary = tab === "batches" ? lists.batched : lists.single;
  const wide = size === "wide";
  const chosen = new Set(selection);
  const selectedRows = tab === "single" ? lists.cheques.filter((row) => chosen.has(row.id)) : [];
  // The selected cheques, else every cheque of the tab that the filters let through, newest first.
  const exportRows = async () =>
    selectedRows.length > 0 ? selectedRows : getServices().repos.history.listAll({ ...query, scope: tab === "batches" ? "batched" : "single" });
  const canLoadMore =
    pages < MAX_HISTORY_PAGES && (tab === "batches" ? lists.batches.length < lists.batched.batches : lists.cheques.length < lists.single.count);

  const list =
    tab === "batches" ? (
      lists.batches.length === 0 ? (
        history.any ? (
          <NoMatch text={t("batches.noMatch")} onClear={history.clear} />
        ) : (
          <EmptyState title={t("batches.emptyTitle")} body={t("batches.emptyBody")} />
        )
      ) : (
        cards
      )
    ) : lists.cheques.length === 0 ? (
      history.any ? (
        <NoMatch text={t("single.noMatch")} onClear={history.clear} />
      ) : (
        <EmptyState title={t("single.emptyTitle")} body={t("single.emptyBody")} />
      )
    ) : (
      <HistoryTable rows={lists.cheques} selection={selection} onSelectionChange={setSelection} actions={actions} />
    );

  return (
    <div className="flex min-w-0 flex-col gap-4 px-6 py-5" data-history-screen="" data-history-tab={tab}>
      <PageHeader
        title={t("title")}
        subtitle={t("subtitle", {
          batches: t("batchCount", { count: lists.batched.batches }),
          cheques: t("chequeCount", { count: cheques }),
        })}
        actions={<ExportExcelButton disabled={summary.count === 0} load={exportRows} name={t("sheetName")} />}
      />
      {banner}
      <Tabs<HistoryTab>
        ariaLabel={t("tabs.label")}
        value={tab}
        onChange={changeTab}
        tabs={[
          { value: "batches", label: t("tabs.batches"), badge: formatHistoryCount(lists.batched.batches) },
          { value: "single", label: t("tabs.single"), badge: formatHistoryCount(lists.single.count) },
        ]}
      />
      <div className="flex min-w-0 items-start gap-6">
        {wide && (
          <aside className="w-60 shrink-0" data-testid="history-filter-column">
            {form("history-filter")}
          </aside>
        )}
        <div className="flex min-w-0 flex-1 flex-col gap-4">
          <div className="flex flex-wrap items-center gap-3">
            {!wide && <FiltersButton active={history.active} onClick={() => setDrawerOpen(true)} />}
            <HistorySearchBox value={filters.search} onCommit={(search) => history.set({ search })} onDraft={(search) => history.draft({ search })} />
            {selectedRows.length > 0 && <SelectionActions selected={selectedRows} actions={actions} />}
            <div className="ms-auto">
              <HistoryTotalsLine summary={summary} {...(tab === "single" && { shown: lists.cheques.length })} />
            </div>
          </div>
          {list}
          {canLoadMore && <LoadMoreButton onClick={loadMore} />}
        </div>
      </div>
      {!wide && (
        <Drawer open={drawerOpen} side="start" width="sm" title={history.active > 0 ? t("filters.buttonCount", { count: history.active }) : t("filters.button")} onClose={() => setDrawerOpen(false)} closeLabel={t("common:actions.close")}>
          {form("history-drawer")}
        </Drawer>
      )}
      {actions.overlays}
    </div>
  );
}

function NoMatch({ text, onClear }: { text: string; onClear(): void }) {
  const { t } = useTranslation("history");
  return (
    <div className="flex flex-col items-center gap-3 py-12 text-center" data-testid="history-no-match">
      <p className="text-fg-muted">{text}</p>
      <Button variant="secondary" onClick={onClear}>
        {t("filters.clear")}
      </Button>
    </div>
  );
}
