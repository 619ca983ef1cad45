// The start page: every template as a card, with search, layout, per-template actions, and beside
// the cards the latest printing and the printer's alignment.
import { FileDown, FileUp, LayoutGrid, List, Plus, Rows3, Search, FileText } from "lucide-react";
import { startTransition, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { useBankImages } from "@/app/banks";
import { assetUrl, removeAsset } from "@/app/data/assetStore";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import { uiSettingsStore } from "@/app/prefs";
import { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import { useMotionTokens } from "@/app/theme";
import { AddTile, Button, CardGrid, EmptyState, IconButton, Menu, Modal, NoticeBanner, PageHeader, SegmentedControl, TextInput, useNearWindow, useToast, type Anchor, type MenuItem } from "@/app/ui";
import { AlignmentDialog } from "@/features/alignment";
import { AlignmentReminder, useTemplateTransfer } from "@/features/transfer";
import { cardRuns } from "./cardRuns";
import { CardPresence, type CardPlace } from "./CardPresence";
import { SideColumn } from "./SideColumn";
import { deleteTemplate, templateCopy } from "./templateActions";
import { cardTexts, TemplateItem } from "./TemplateItem";
import { filterTemplates } from "./templatesModel";
import { useLeavingCards } from "./useLeavingCards";
import { useNarrowWindow } from "./useNarrowWindow";
import "./templates.css";
import { errorText } from "@/app/model/errorText";

const PLACEHOLDER_DELAY_MS = 300;
const PLACEHOLDERS = 6;
const STAGGER_MS = 18;
const STAGGER_STEPS = 11;
/**
 * More than a window of ordinary size holds: the cards drawn before the first paint, and the places
 * in the list whose cards make their cheque drawings at once; further down, a card makes its drawing
 * when it comes within a screenful of the window.
 */
const FIRST_CARDS = 40;

interface Loaded {
  templates: Template[];
  printed: Record<string, number>;
}

export function TemplatesScreen() {
  const { t, i18n } = useTranslation(["templates", "common", "transfer", "alignment"]);
  const navigate = useNavigate();
  const toast = useToast();
  const sizeClass = useWindowWidthClass();
  const narrow = useNarrowWindow();
  const motion = useMotionTokens();
  const reducedMotion = motion.fast === 0 && motion.base === 0;
  const layout = uiSettingsStore((state) => state.templatesLayout);
  const lastTemplateId = uiSettingsStore((state) => state.lastTemplateId);

  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [showPlaceholders, setShowPlaceholders] = useState(false);
  const [query, setQuery] = useState("");
  const [searchOpen, setSearchOpen] = useState(false);
  const [menu, setMenu] = useState<{ template: Template; anchor: Anchor } | null>(null);
  const [pendingDelete, setPendingDelete] = useState<Template | null>(null);
  const [alignmentFor, setAlignmentFor] = useState<Template | null>(null);
  const [deleting, setDeleting] = useState(false);
  const searchInput = useRef<HTMLInputElement>(null);
  const reads = useRef(0);

  const load = useCallback(async () => {
    const read = ++reads.current;
    try {
      const { repos } = getServices();
      const [templates, printed] = await Promise.all([repos.templates.list(), repos.cheques.printedCountByTemplate()]);
      if (read !== reads.current) return;
      setLoaded({ templates, printed });
      setLoadError(null);
    } catch (error) {
      if (read === reads.current) setLoadError(errorText(error));
    }
  }, []);
  const reload = useCallback(() => void load(), [load]);

  useEffect(() => {
    void load();
    const timer = setTimeout(() => setShowPlaceholders(true), PLACEHOLDER_DELAY_MS);
    return () => {
      clearTimeout(timer);
      reads.current += 1;
    };
  }, [load]);

  const templates = useMemo(() => loaded?.templates ?? [], [loaded]);
  const texts = useMemo(() => cardTexts(t, i18n.language), [t, i18n.language]);
  const watchNear = useNearWindow();
  const transfer = useTemplateTransfer({ templates, reload });
  const bankImages = useBankImages(templates);
  const scanSources = useMemo(() => templates.map((template) => ({ userImageAssetId: template.backgroundAssetId })), [templates]);
  const scans = useBankImages(scanSources, assetUrl);
  const cards = useLeavingCards(templates, reducedMotion);
  const shown = useMemo(() => filterTemplates(cards.all, query), [cards.all, query]);
  // Each shown card's place among those shown; a card with none is hidden, not unmounted.
  const places = useMemo(() => new Map(shown.map((template, index) => [template.id, index])), [shown]);
  // The search hides and shows the cards' places in the page itself, before it is painted, and
  // draws there the cards it brings among the first shown: as props, hundreds of cards would render
  // on each keystroke only to set one attribute. React never sets `hidden` on a place, so it keeps
  // what is set here; a place mounted anew registers and is set at once.
  const cardPlaces = useRef(new Map<string, CardPlace>());
  const registerPlace = useCallback((id: string, place: CardPlace | null) => {
    // A place going is told before its successor (the same card in the other layout) comes.
    if (place) cardPlaces.current.set(id, place);
    else cardPlaces.current.delete(id);
  }, []);
  // A long list shows its first cards at once; the rest are mounted after that first paint, in a
  // render that gives way to typing and clicks.
  const [drawAll, setDrawAll] = useState(false);
  useEffect(() => {
    if (loaded && !drawAll) startTransition(() => setDrawAll(true));
  }, [loaded, drawAll]);
  const mounted = drawAll || cards.all.length <= FIRST_CARDS ? cards.all : shown.slice(0, FIRST_CARDS);
  // The cards in runs, each one element: a keystroke hides a run with no match as a whole.
  const runOf = useRef(new Map<string, number>());
  const runElements = useRef(new Map<string, HTMLElement>());
  const runs = useMemo(() => cardRuns(mounted, runOf.current), [mounted]);
  const registerRun = useCallback((key: string, element: HTMLElement | null) => {
    if (element) runElements.current.set(key, element);
    else runElements.current.delete(key);
  }, []);
  useLayoutEffect(() => {
    for (const run of runs) {
      const anyShown = run.items.some((template) => places.has(template.id));
      const runElement = runElements.current.get(run.key);
      if (runElement && runElement.hidden === anyShown) runElement.hidden = !anyShown;
      // The places in a hidden run keep what they had until it shows again.
      if (!anyShown) continue;
      for (const template of run.items) {
        const card = cardPlaces.current.get(template.id);
        if (!card) continue;
        const place = places.get(template.id);
        const hide = place === undefined;
        if (card.element.hidden !== hide) card.element.hidden = hide;
        if (place !== undefined && place < FIRST_CARDS) card.draw();
      }
    }
  });
  // The rest of a long list lies below the first window: its cards come in at rest. Their rise
  // would run out of sight, and hundreds of animations running at once hold back the first
  // keystrokes. Cards added after that rise again.
  const restMounted = useRef(false);
  useEffect(() => {
    if (drawAll) restMounted.current = true;
  }, [drawAll]);
  const mountingRest = drawAll && !restMounted.current;

  // Only the list's first display is staggered; cards that come later appear at once.
  const firstDisplay = useRef(true);
  useEffect(() => {
    if (loaded && loaded.templates.length > 0) firstDisplay.current = false;
  }, [loaded]);

  const open = useCallback((template: Template) => navigate(`/templates/${template.id}`), [navigate]);
  const openNew = useCallback(() => navigate("/templates/new"), [navigate]);
  const openMenu = useCallback((template: Template, event: MouseEvent<HTMLElement>) => {
    // A click with no pointer detail came from the keyboard: the menu opens at its button.
    const anchor: Anchor = event.detail === 0 ? event.currentTarget : { x: event.clientX, y: event.clientY };
    setMenu({ template, anchor });
  }, []);

  const duplicate = useCallback(
    async (template: Template) => {
      try {
        await getServices().repos.templates.save(
          templateCopy(template, {
            newId: () => crypto.randomUUID(),
            nowIso: () => new Date().toISOString(),
            copyName: (name) => t("copyName", { name }),
          }),
        );
        toast.show({ tone: "success", title: t("duplicated") });
      } catch (error) {
        toast.show({ tone: "danger", title: t("duplicateFailed"), body: errorText(error), durationMs: 0 });
      }
      await load();
    },
    [load, t, toast],
  );
  const onDuplicate = useCallback((template: Template) => void duplicate(template), [duplicate]);
  // The hook's own callback is stable; a wrapper made here would re-render every card on each keystroke.
  const onExport = transfer.exportOne;
  const onDelete = useCallback((template: Template) => setPendingDelete(template), []);

  const confirmDelete = async () => {
    if (!pendingDelete || deleting) return;
    setDeleting(true);
    try {
      await deleteTemplate(pendingDelete, { templates: getServices().repos.templates, removeAsset });
      setPendingDelete(null);
      toast.show({ tone: "success", title: t("deleted") });
    } catch (error) {
      setPendingDelete(null);
      toast.show({ tone: "danger", title: t("deleteFailed"), body: errorText(error), durationMs: 0 });
    } finally {
      setDeleting(false);
    }
    await load();
  };

  const menuItems: MenuItem[] = menu
    ? [
        { id: "open", label: t("open"), onSelect: () => open(menu.template) },
        { id: "fill", label: t("fill"), onSelect: () => navigate(`/fill/${menu.template.id}`) },
        { id: "batch", label: t("batch"), onSelect: () => navigate(`/batch?template=${encodeURIComponent(menu.template.id)}`) },
        { id: "alignment", label: t("alignment:alignment.open"), onSelect: () => setAlignmentFor(menu.template) },
        ...(menu.template.backgroundAssetId === null
          ? [{ id: "addChequeImage", label: t("transfer:actions.addChequeImage"), onSelect: () => transfer.addChequeImage(menu.template) }]
          : []),
        { id: "duplicate", label: t("duplicate"), separatorBefore: true, onSelect: () => onDuplicate(menu.template) },
        { id: "export", label: t("transfer:actions.export"), onSelect: () => transfer.exportOne(menu.template) },
        { id: "delete", label: t("delete"), danger: true, separatorBefore: true, onSelect: () => setPendingDelete(menu.template) },
      ]
    : [];

  const hasTemplates = templates.length > 0;
  const searchVisible = !narrow || searchOpen || query !== "";
  const openSearch = () => {
    setSearchOpen(true);
    requestAnimationFrame(() => searchInput.current?.focus());
  };
  const searchKeys = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    setQuery("");
    setSearchOpen(false);
    searchInput.current?.blur();
  };

  const header = (
    <PageHeader
      title={t("title")}
      subtitle={loaded ? t("count", { count: templates.length }) : t("subtitle")}
      actions={
        <>
          {hasTemplates &&
            (searchVisible ? (
              <TextInput
                ref={searchInput}
                value={query}
                onChange={setQuery}
                icon={Search}
                type="search"
                ariaLabel={t("search")}
                placeholder={t("search")}
                onKeyDown={searchKeys}
                onBlur={() => setSearchOpen(false)}
                className="w-56"
              />
            ) : (
              <IconButton icon={Search} label={t("search")} onClick={openSearch} data-search-button="" />
            ))}
          {hasTemplates && (
            <SegmentedControl
              ariaLabel={t("layout.label")}
              iconOnly
              size="sm"
              value={layout}
              onChange={(value) => uiSettingsStore.getState().update({ templatesLayout: value })}
              options={[
                { value: "grid", label: t("layout.grid"), icon: LayoutGrid },
                { value: "list", label: t("layout.list"), icon: List },
              ]}
            />
          )}
          <Button variant="secondary" icon={FileUp} onClick={() => void transfer.importFiles()} data-header-action="import">
            {t("transfer:actions.import")}
          </Button>
          <Button variant="secondary" icon={Rows3} onClick={() => navigate("/batch")} data-header-action="newBatch">
            {t("newBatch")}
          </Button>
          <Button variant={hasTemplates ? "secondary" : "primary"} icon={Plus} data-tour="new" data-header-action="new" onClick={() => navigate("/templates/new")}>
            {t("new")}
          </Button>
          {hasTemplates && (
            <Button variant="primary" icon={FileDown} onClick={() => transfer.exportAll()} data-header-action="exportAll">
              {t("transfer:actions.exportAll")}
            </Button>
          )}
        </>
      }
    />
  );

  // The cards, made anew only when they change: a keystroke only hides and shows their places and
  // draws those it brings first (the layout effect above), so it renders no card and walks none of
  // them. Each card reads its way in, its delay and whether it is drawn at once only when it mounts,
  // and cards mount only when the runs change: those are taken as they are then, not followed.
  const stagger = firstDisplay.current;
  const nothingShown = shown.length === 0;
  const printed = loaded?.printed;
  const cardList = useMemo(
    () =>
      printed && (
        // With nothing shown the list stays, empty and unnamed, keeping its cards for the next keystroke.
        <CardList layout={layout} label={nothingShown ? undefined : t("title")}>
          {runs.map((run) => (
            <div key={run.key} ref={(element) => registerRun(run.key, element)} role="none" className="contents" data-card-run="">
              {run.items.map((template) => {
                const place = places.get(template.id);
                return (
                  <CardPresence
                    key={template.id}
                    entrance={mountingRest ? "rest" : stagger ? "staggered" : "rise"}
                    delayMs={stagger && place !== undefined ? Math.min(place, STAGGER_STEPS) * STAGGER_MS : 0}
                    leaving={cards.leavingIds.has(template.id)}
                    onLeft={cards.left}
                    registerPlace={registerPlace}
                    nearByPlace={place !== undefined && place < FIRST_CARDS}
                    watchNear={watchNear}
                    template={template}
                    texts={texts}
                    printed={printed[template.id] ?? 0}
                    layout={layout}
                    selected={template.id === lastTemplateId}
                    bankImageUrl={template.userImageAssetId ? (bankImages[template.userImageAssetId] ?? null) : null}
                    scanUrl={template.backgroundAssetId ? (scans[template.backgroundAssetId] ?? null) : null}
                    onOpen={open}
                    onMenu={openMenu}
                    onDuplicate={onDuplicate}
                    onExport={onExport}
                    onDelete={onDelete}
                  />
                );
              })}
            </div>
          ))}
          {!nothingShown && <AddTileItem layout={layout} label={t("new")} hint={t("newHint")} onClick={openNew} />}
        </CardList>
      ),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- places, stagger and mountingRest are read only as cards mount (above)
    [runs, nothingShown, printed, layout, t, texts, lastTemplateId, bankImages, scans, cards.leavingIds, cards.left, registerPlace, registerRun, watchNear, open, openMenu, onDuplicate, onExport, onDelete, openNew],
  );
  const body = loadError ? (
    <NoticeBanner
      tone="danger"
      placement="inline"
      body={t("loadFailed", { message: loadError })}
      action={
        <Button size="sm" variant="secondary" onClick={reload}>
          {t("common:actions.retry")}
        </Button>
      }
    />
  ) : !loaded ? (
    showPlaceholders ? (
      <CardGrid label={t("title")}>
        {Array.from({ length: PLACEHOLDERS }, (_, index) => (
          <div key={index} aria-hidden="true" className="h-48 animate-pulse rounded-lg border border-border bg-surface-2" data-placeholder="" />
        ))}
      </CardGrid>
    ) : null
  ) : !hasTemplates ? (
    <div data-guide-keep-clear="">
      <EmptyState
        icon={FileText}
        ornament
        title={t("emptyTitle")}
        body={t("emptyBody")}
        action={
          <>
            <Button variant="primary" icon={Plus} onClick={() => navigate("/templates/new")}>
              {t("new")}
            </Button>
            <Button variant="secondary" icon={FileUp} onClick={() => void transfer.importFiles()}>
              {t("transfer:actions.import")}
            </Button>
          </>
        }
      />
    </div>
  ) : (
    <>
      {shown.length === 0 && (
        <EmptyState
          icon={Search}
          title={t("noMatch", { query: query.trim() })}
          action={
            <Button variant="secondary" onClick={() => setQuery("")}>
              {t("clearSearch")}
            </Button>
          }
        />
      )}
      {cardList}
    </>
  );

  return (
    <div className="flex min-w-0 flex-col gap-5 px-6 py-5" data-templates-screen="">
      <AlignmentReminder />
      {header}
      <div className="flex min-w-0 items-start gap-6">
        <div className="min-w-0 flex-1">{body}</div>
        {hasTemplates && sizeClass !== "compact" && <SideColumn wide={sizeClass === "wide"} />}
      </div>
      <Menu items={menuItems} open={menu !== null} onOpenChange={(isOpen) => !isOpen && setMenu(null)} anchor={menu?.anchor ?? null} />
      <Modal
        open={pendingDelete !== null}
        title={t("deleteTitle")}
        onClose={() => !deleting && setPendingDelete(null)}
        dismissible={!deleting}
        size="sm"
        footer={
          <>
            <Button variant="secondary" disabled={deleting} onClick={() => setPendingDelete(null)}>
              {t("common:actions.cancel")}
            </Button>
            <Button variant="danger" loading={deleting} onClick={() => void confirmDelete()}>
              {t("delete")}
            </Button>
          </>
        }
      >
        <p className="text-sm text-fg-muted" data-delete-template="">{t("deleteBody", { name: pendingDelete?.name ?? "" })}</p>
      </Modal>
      <AlignmentDialog open={alignmentFor !== null} onClose={() => setAlignmentFor(null)} templateId={alignmentFor?.id} />
      {transfer.dialogs}
    </div>
  );
}

/** The cards as a list named `label`; without a name (nothing to show) it is no list at all. */
function CardList({ layout, label, children }: { layout: "grid" | "list"; label: string | undefined; children: ReactNode }) {
  return layout === "grid" ? (
    <CardGrid label={label} role={label === undefined ? "none" : "list"} wrapItems={false}>
      {children}
    </CardGrid>
  ) : (
    <div role={label === undefined ? undefined : "list"} aria-label={label} className="flex flex-col gap-2">
      {children}
    </div>
  );
}

function AddTileItem({ layout, ...tile }: { layout: "grid" | "list"; label: string; hint: string; onClick: () => void }) {
  const add = <AddTile {...tile} layout={layout} />;
  return layout === "grid" ? (
    <div role="listitem" className="min-w-0">
      {add}
    </div>
  ) : (
    add
  );
}
