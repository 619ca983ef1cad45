/**
 * The template editor: one template from the address in the editor store, laid out as header,
 * tool row, palette, canvas and properties. Saving is explicit; unsaved edits are guarded.
 */
import { ArrowLeft, FileX } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useParams } from "react-router-dom";
import { bankTileProps } from "@/app/banks";
import { frontendLog } from "@/app/data/frontendLog";
import { usePendingEditFlusher } from "@/app/data/pendingEdits";
import { snapshotOf } from "@/app/model/cheque";
import { prepareTemplateForRun, runLanguages, type RunLanguage } from "@/app/model/language";
import type { FieldLanguage, Template } from "@/app/model/template";

import { printErrorText } from "@/app/print";
import { useChequeRender } from "@/app/render";
import { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import { Badge, BankAvatar, Button, EmptyState, IconButton, PageHeader, SegmentedControl, SidePanel, Spinner, SplitPane, TruncatedText, useToast } from "@/app/ui";
import { EditorCanvas } from "./EditorCanvas";
import { editorStore, useEditorSlice, useTemplateDirty } from "./editorStore";
import { EditorToolbar } from "./EditorToolbar";
import { FieldPalette } from "./FieldPalette";
import { LeaveGuard } from "./LeaveGuard";
import { PropertiesPanel } from "./PropertiesPanel";
import { useEditorLoad } from "./loading";
import { applySampleMode, editorSampleValues, sampleModes, type SampleMode } from "./sampleData";
import { SaveAsDialog } from "./SaveAsDialog";
import { copyName, isInvalidTemplateError, saveEditorTemplate, saveEditorTemplateAs, saveEditorTemplateIfDirty } from "./saving";
import { useEditorShortcuts } from "./shortcuts";
import { useEditorAssetUrls } from "./useEditorAssetUrls";
import { computeEditorWarnings } from "./warnings";
import { errorText } from "@/app/model/errorText";
import { chequeSizeText } from "@/app/i18n";
import { effectiveLanguage } from "@/app/i18n/languages";

/** Windows lower than this leave out the header's subtitle. */
const SUBTITLE_MIN_HEIGHT_PX = 700;
const PALETTE_REM = { rail: 3, docked: 13 } as const;
const PROPERTIES_REM = 21;

function subscribeHeight(onChange: () => void): () => void {
  if (typeof matchMedia !== "function") return () => {};
  const list = matchMedia(`(min-height: ${SUBTITLE_MIN_HEIGHT_PX}px)`);
  list.addEventListener("change", onChange);
  return () => list.removeEventListener("change", onChange);
}
const tallEnough = () => (typeof matchMedia === "function" ? matchMedia(`(min-height: ${SUBTITLE_MIN_HEIGHT_PX}px)`).matches : true);

export function TemplateEditorScreen() {
  const { templateId } = useParams();
  const load = useEditorLoad(templateId);
  const template = editorStore((s) => s.template);
  usePendingEditFlusher(saveEditorTemplateIfDirty);

  if (load.status === "missing") return <MissingTemplate error={load.error} />;
  if (load.status === "loading" || !template || template.id !== templateId) return <LoadingTemplate />;
  return <EditorView template={template} />;
}

function LoadingTemplate() {
  const { t } = useTranslation("common");
  return (
    <div className="flex h-full items-center justify-center" data-editor-state="loading">
      <Spinner size="lg" label={t("state.loading")} />
    </div>
  );
}

function MissingTemplate({ error }: { error: string | null }) {
  const { t } = useTranslation("editor");
  const navigate = useNavigate();
  return (
    <div className="px-6 py-5" data-editor-state="missing">
      <EmptyState
        icon={FileX}
        ornament
        title={t("notFound")}
        body={error ?? t("notFoundBody")}
        action={
          <Button variant="primary" onClick={() => navigate("/")}>
            {t("backToTemplates")}
          </Button>
        }
      />
    </div>
  );
}

function useSaving() {
  const { t } = useTranslation("editor");
  const toast = useToast();
  // Saves queue one behind the other; the button stays busy until the last one has ended.
  const [running, setRunning] = useState(0);
  const saving = running > 0;

  const failed = useCallback(
    (error: unknown) => {
      void frontendLog("error", `template not saved: ${errorText(error)}`);
      toast.show({
        tone: "danger",
        title: t("saveFailed"),
        body: isInvalidTemplateError(error) ? t("saveInvalid") : printErrorText(t, error),
        durationMs: 0,
      });
    },
    [t, toast],
  );

  const whileSaving = useCallback(async (work: () => Promise<void>) => {
    setRunning((n) => n + 1);
    try {
      await work();
    } catch (error) {
      failed(error);
    } finally {
      setRunning((n) => n - 1);
    }
  }, [failed]);

  const save = useCallback(
    () =>
      whileSaving(async () => {
        const current = editorStore.getState().template;
        if (!current) return;
        await saveEditorTemplate(current);
        toast.show({ tone: "success", title: t("saved") });
      }),
    [whileSaving, t, toast],
  );

  return { saving, save, whileSaving };
}

function EditorView({ template }: { template: Template }) {
  const { t, i18n } = useTranslation("editor");
  const { t: tc } = useTranslation("common");
  const navigate = useNavigate();
  const sizeClass = useWindowWidthClass();
  const compact = sizeClass === "compact";
  const showSubtitle = useSyncExternalStore(subscribeHeight, tallEnough, () => true);
  const dirty = useTemplateDirty();
  const { sampleMode, previewRun, selection } = useEditorSlice((s) => ({ sampleMode: s.sampleMode, previewRun: s.previewRun, selection: s.selection }));
  const uiLang: FieldLanguage = effectiveLanguage(i18n.language);

  const { saving, save, whileSaving } = useSaving();
  useEditorShortcuts(() => void save());

  // Rendering with the editor's sample data, in the language chosen for a two-language template.
  const run: RunLanguage = template.languages === "both" ? previewRun : "template";
  const sampleLang = run === "template" ? undefined : run;
  const values = useMemo(
    () => editorSampleValues(template, sampleMode, (lang) => i18n.getFixedT(lang, "editor"), sampleLang),
    [template, sampleMode, i18n, sampleLang],
  );
  const snapshot = useMemo(() => snapshotOf(prepareTemplateForRun(applySampleMode(template, sampleMode, uiLang), run)), [template, sampleMode, uiLang, run]);
  const render = useChequeRender(snapshot, values);
  const warnings = useMemo(() => computeEditorWarnings(template, render), [template, render]);
  const renders = useMemo(() => new Map((render?.fields ?? []).map((field) => [field.fieldId, field])), [render]);
  const { backgroundUrl, bankImageUrl, imageUrls } = useEditorAssetUrls(template);

  // Panels: the palette starts shown; the properties follow the window's size class.
  const [paletteShown, setPaletteShown] = useState(true);
  // Remembered with the class it was chosen in: crossing into or out of compact resets it in the
  // same render, so the overlay never flashes open on the way into a narrow window.
  // `asked`: shown by the Properties button (the overlay then takes the focus), not by a selection.
  const [propertiesChoice, setPropertiesChoice] = useState({ shown: !compact, compact, asked: false });
  const propertiesShown = propertiesChoice.compact === compact ? propertiesChoice.shown : !compact;
  const setPropertiesShown = useCallback((shown: boolean, asked = false) => setPropertiesChoice({ shown, compact, asked }), [compact]);
  const primaryField = selection[0]?.fieldId ?? null;
  const lastField = useRef(primaryField);
  useEffect(() => {
    if (lastField.current === primaryField) return;
    lastField.current = primaryField;
    if (compact && primaryField !== null) setPropertiesShown(true);
  }, [primaryField, compact, setPropertiesShown]);

  const [saveAsOpen, setSaveAsOpen] = useState(false);
  const saveAs = (name: string) =>
    whileSaving(async () => {
      const current = editorStore.getState().template;
      if (!current) return;
      const copy = await saveEditorTemplateAs(current, name);
      setSaveAsOpen(false);
      navigate(`/templates/${copy.id}`, { replace: true });
    });

  const tile = bankTileProps(template, bankImageUrl, "md");
  const subtitle = showSubtitle ? (
    <>
      {t("breadcrumb")}
      {" / "}
      <bdi className="font-mono" data-editor-size="">
        {chequeSizeText(tc, template.widthMm, template.heightMm)}
      </bdi>
    </>
  ) : undefined;

  const actions = (
    <>
      {dirty ? <Badge tone="warning">{t("unsaved")}</Badge> : <Badge tone="success">{t("savedState")}</Badge>}
      {template.languages === "both" && (
        <SegmentedControl<RunLanguage>
          size="sm"
          ariaLabel={t("toolbar.sampleLanguage")}
          value={previewRun}
          onChange={(value) => editorStore.getState().setPreviewRun(value)}
          options={runLanguages.map((value) => ({
            value,
            label: value === "ar" ? <span lang="ar">{tc("runLanguage.ar")}</span> : tc(`runLanguage.${value}`),
          }))}
        />
      )}
      <SegmentedControl<SampleMode>
        size="sm"
        ariaLabel={t("sample.label")}
        value={sampleMode}
        onChange={(value) => editorStore.getState().setSampleMode(value)}
        options={sampleModes.map((value) => ({ value, label: t(`sample.${value}`) }))}
      />
      <Button onClick={() => setSaveAsOpen(true)} disabled={saving} data-editor-action="save-as">
        {tc("actions.saveAs")}
      </Button>
      <Button variant="primary" onClick={() => void save()} loading={saving} disabled={!dirty} data-editor-action="save">
        {tc("actions.save")}
      </Button>
    </>
  );

  const properties = <PropertiesPanel template={template} renders={renders} warnings={warnings} />;

  return (
    <div className="flex h-full min-h-0 flex-col" data-editor-state="ready" data-size-class={sizeClass}>
      <div className="shrink-0 border-b border-border px-4 py-2">
        <PageHeader
          leading={
            <div className="flex items-center gap-2">
              <IconButton icon={<ArrowLeft className="size-4 shrink-0 rtl:-scale-x-100" />} label={t("backToTemplates")} onClick={() => navigate("/")} />
              <BankAvatar {...tile} />
            </div>
          }
          title={<TruncatedText text={template.name} />}
          subtitle={subtitle}
          actions={actions}
        />
      </div>
      <div className="shrink-0 border-b border-border px-2 py-1">
        <EditorToolbar
          template={template}
          warnings={warnings}
          paletteShown={paletteShown}
          onTogglePalette={() => setPaletteShown((shown) => !shown)}
          propertiesShown={propertiesShown}
          onToggleProperties={() => setPropertiesShown(!propertiesShown, true)}
          showCaption={sizeClass === "wide"}
        />
      </div>
      <div className="relative flex min-h-0 flex-1">
        <SplitPane
          className="min-w-0 flex-1"
          collapsible
          start={<FieldPalette template={template} mode={compact ? "rail" : "docked"} />}
          startSize={compact ? PALETTE_REM.rail : PALETTE_REM.docked}
          startCollapsed={!paletteShown}
          onStartCollapsedChange={(collapsed) => setPaletteShown(!collapsed)}
          toggleStartLabel={t("toolbar.togglePalette")}
        >
          {render ? (
            <EditorCanvas template={template} render={render} backgroundUrl={backgroundUrl} imageUrls={imageUrls} warnings={warnings} lang={uiLang} />
          ) : (
            <div className="flex h-full items-center justify-center" data-canvas-waiting="">
              <Spinner size="lg" label={tc("state.loading")} />
            </div>
          )}
        </SplitPane>
        {compact ? (
          // Over the canvas, not modal: selecting a field with Tab opens it and the canvas keeps
          // the focus, so the arrows and Delete go on working.
          <SidePanel
            mode="overlay"
            side="end"
            title={t("props.title")}
            open={propertiesShown}
            onOpenChange={(shown) => setPropertiesShown(shown)}
            focusOnOpen={propertiesChoice.asked}
            closeLabel={tc("actions.close")}
            width={PROPERTIES_REM}
          >
            {properties}
          </SidePanel>
        ) : (
          propertiesShown && (
            <SidePanel mode="docked" side="end" title={t("props.title")} width={PROPERTIES_REM}>
              <div className="p-3">{properties}</div>
            </SidePanel>
          )
        )}
      </div>
      <SaveAsDialog
        open={saveAsOpen}
        initialName={copyName(template.name, t("copySuffix"))}
        busy={saving}
        onSave={(name) => void saveAs(name)}
        onClose={() => setSaveAsOpen(false)}
      />
      <LeaveGuard dirty={dirty} />
    </div>
  );
}
