// The start page: every template as a card, with search, layout, per-template actions, and beside
// the cards the latest printing and the printer's alignment.
import { FileDown, FileUp, LayoutGrid, List, Plus, Rows3, FileText } from "lucide-react";
import { startTransition, useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { useBankImages } from "@/app/banks";
import { assetUrl, removeAsset } from "@/app/data/assetStore";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import { uiSettingsStore } from "@/app/prefs";
import { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import { useMotionTokens } from "@/app/theme";
import { AddTile, Button, CardGrid, EmptyState, Menu, Modal, NoticeBanner, PageHeader, SegmentedControl, useToast, type Anchor, type MenuItem } from "@/app/ui";
import { AlignmentDialog } from "@/features/alignment";
import { AlignmentReminder, useTemplateTransfer } from "@/features/transfer";
import { CardPresence } from "./CardPresence";
import { createCardPlaces } from "./cardPlaces";
import { SearchedList } from "./SearchedList";
import { SearchField } from "./SearchField";
import { createSearchStore } from "./searchStore";
import { SideColumn } from "./SideColumn";
import { deleteTemplate, templateCopy } from "./templateActions";
import { cardTexts, TemplateItem } from "./TemplateItem";
import { useLeavingCards } from "./useLeavingCards";
import { useNearWindow } from "./useNearWindow";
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
  const motion = useMotionTokens();
  const reducedMotion = motion.fast === 0 && motion.base === 0;
  const layout = uiSettingsStore((state) => state.templatesLayout);
  const lastTemplateId = uiSettingsStore((state) => state.lastTemplateId);

  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [showPlaceholders, setShowPlaceholders] = useState(false);
  // The search, and the places it hides, live beside the screen: a keystroke renders neither it nor its cards.
  const [search] = useState(createSearchStore);
  const [places] = useState(() => createCardPlaces(FIRST_CARDS));
  const [menu, setMenu] = useState<{ template: Template; anchor: Anchor } | null>(null);
  const [pendingDelete, setPendingDelete] = useState<Template | null>(null);
  const [alignmentFor, setAlignmentFor] = useState<Template | null>(null);
  const [deleting, setDeleting] = useState(false);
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
  // A long list shows its first cards at once; the rest are mounted after that first paint, in a
  // render that gives way to typing and clicks.
  const [drawAll, setDrawAll] = useState(false);
  useEffect(() => {
    if (loaded && !drawAll) startTransition(() => setDrawAll(true));
  }, [loaded, drawAll]);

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
  const header = (
    <PageHeader
      title={t("title")}
      subtitle={loaded ? t("count", { count: templates.length }) : t("subtitle")}
      actions={
        <>
          {hasTemplates && <SearchField store={search} label={t("search")} />}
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

  const stagger = firstDisplay.current;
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
    <SearchedList
      store={search}
      all={cards.all}
      places={places}
      layout={layout}
      addTile={<AddTileItem layout={layout} label={t("new")} hint={t("newHint")} onClick={openNew} />}
      everyCard={drawAll}
      firstCards={FIRST_CARDS}
      renderCard={(template, index) => (
        <CardPresence
          key={template.id}
          delayMs={stagger ? Math.min(index, STAGGER_STEPS) * STAGGER_MS : 0}
          leaving={cards.leavingIds.has(template.id)}
          onLeft={cards.left}
          places={places}
          nearByPlace={index < FIRST_CARDS}
          watchNear={watchNear}
          template={template}
          texts={texts}
          printed={loaded.printed[template.id] ?? 0}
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
      )}
    />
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
