/**
 * The templates list's export, import and cheque image actions, and the dialogs they open. The
 * screen renders `dialogs`; everything else (files, plan, saving, toasts) happens here.
 */
import { useCallback, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { getServices } from "@/app/data/services";
import type { TemplatesRepo } from "@/app/data/repos";
import { saveToChosenFile } from "@/app/files";
import { todayIso } from "@/app/model/dates";
import type { Template } from "@/app/model/template";
import { isDesktopShell } from "@/app/platform/shell";
import { APP_VERSION } from "@/app/start/constants";
import { useToast, type Toast } from "@/app/ui";
import { ChequeImageDialog } from "@/app/scan/picture";
import { alignmentReminderStore } from "./alignmentReminder";
import { ExportTemplatesDialog, type ExportTarget } from "./ExportTemplatesDialog";
import { applyImport } from "./import/applyImport";
import type { ImportPlanItem } from "./import/plan";
import { readImportFiles, type ImportFile, type PickedFile } from "./import/readImportFiles";
import { ImportTemplatesDialog } from "./ImportTemplatesDialog";
import { templatesFileName } from "./fileName";
import { LEGACY_EXTENSION, TEMPLATES_EXTENSION, transferLimits } from "./limits";
import { pickFiles } from "./pickFiles";
import { revealInFolder } from "./revealInFolder";
import { exportFailureToast, exportToast, importToast, type ToastContent } from "./toasts";
import { TransferError } from "./transferError";
import { exportTemplates } from "./writeFile";
import { errorText } from "@/app/model/errorText";

export interface TemplateTransferDeps {
  repo(): Pick<TemplatesRepo, "list" | "get" | "save">;
  desktop(): boolean;
  pickFiles: typeof pickFiles;
  saveToChosenFile: typeof saveToChosenFile;
  revealInFolder(path: string): Promise<void>;
  now(): Date;
}

const pageDeps: TemplateTransferDeps = {
  repo: () => getServices().repos.templates,
  desktop: isDesktopShell,
  pickFiles,
  saveToChosenFile,
  revealInFolder: (path) => revealInFolder(path),
  now: () => new Date(),
};

export interface TemplateTransferOptions {
  templates: readonly Template[];
  reload: () => void;
  deps?: TemplateTransferDeps;
}

export interface TemplateTransfer {
  exportAll(): void;
  exportOne(template: Template): void;
  importFiles(): Promise<void>;
  addChequeImage(template: Template): void;
  dialogs: ReactNode;
}

interface ImportState {
  /** Which opening of the dialog this is: a reading that ends after the dialog closed is dropped. */
  run: number;
  files: ImportFile[] | null;
  existing: Template[];
}

const paragraphsOf = (content: ToastContent): ReactNode =>
  content.paragraphs.length === 0 ? undefined : content.paragraphs.map((text, i) => <p key={i}>{text}</p>);

const toastOf = (content: ToastContent, action?: Toast["action"]): Toast => ({
  tone: content.tone,
  title: content.title,
  body: paragraphsOf(content),
  ...(content.durationMs !== undefined ? { durationMs: content.durationMs } : {}),
  ...(action ? { action } : {}),
});

export function useTemplateTransfer({ templates, reload, deps = pageDeps }: TemplateTransferOptions): TemplateTransfer {
  const { t, i18n } = useTranslation("transfer");
  const toast = useToast();
  const [target, setTarget] = useState<ExportTarget>(null);
  const [exporting, setExporting] = useState(false);
  const exportRunning = useRef(false);
  const exportedToast = useRef<string | null>(null);
  const [importState, setImportState] = useState<ImportState | null>(null);
  const importRun = useRef(0);
  const [importing, setImporting] = useState(false);
  const [imageTarget, setImageTarget] = useState<Template | null>(null);
  const filterName = t("export.filterName");

  const exportAll = useCallback(() => {
    if (templates.length > 0) setTarget({ kind: "all", count: templates.length });
  }, [templates.length]);
  const exportOne = useCallback((template: Template) => setTarget({ kind: "one", id: template.id, name: template.name }), []);

  const saveExport = async () => {
    if (target === null || exportRunning.current) return;
    exportRunning.current = true;
    setExporting(true);
    try {
      const all = await deps.repo().list();
      const chosen = target.kind === "all" ? all : all.filter((template) => template.id === target.id);
      const result = await exportTemplates(chosen, { appVersion: APP_VERSION });
      const suggested = templatesFileName(target.kind === "one" ? target.name : t("export.defaultName", { date: todayIso(deps.now()) }));
      const saved = await deps.saveToChosenFile(new TextEncoder().encode(result.text), suggested, [{ name: filterName, extensions: [TEMPLATES_EXTENSION] }]);
      if (saved === null) return;
      setTarget(null);
      if (result.leftOut.length > 0) console.warn("transfer: templates left out of the file", result.leftOut);
      const desktop = deps.desktop();
      const content = exportToast({ count: result.count, leftOut: result.leftOut, saved }, t, i18n.language, desktop);
      const reveal = () =>
        deps.revealInFolder(saved).catch((error: unknown) => {
          console.warn("transfer: the folder could not be shown", error);
          toast.show({ tone: "danger", title: t("export.revealFailed") });
        });
      const id = toast.show(toastOf(content, desktop ? { label: t("export.showFile"), onClick: () => void reveal() } : undefined));
      exportedToast.current = result.leftOut.length === 0 ? id : null;
    } catch (error) {
      if (error instanceof TransferError) console.warn("transfer: the export was refused", error.code, error.issues);
      else console.warn("transfer: the export failed", error);
      const content = exportFailureToast(error, target.kind, t, i18n.language);
      if (content.closesDialog) setTarget(null);
      toast.show(toastOf(content));
    } finally {
      exportRunning.current = false;
      setExporting(false);
    }
  };

  const importFiles = async () => {
    let picked: PickedFile[];
    try {
      picked = await deps.pickFiles([{ name: filterName, extensions: [TEMPLATES_EXTENSION, LEGACY_EXTENSION] }], { maxBytes: transferLimits.fileBytes });
    } catch (error) {
      toast.show({ tone: "danger", title: t("pickFailed"), body: errorText(error), durationMs: 0 });
      return;
    }
    if (picked.length === 0) return;
    if (exportedToast.current !== null) {
      toast.dismiss(exportedToast.current);
      exportedToast.current = null;
    }
    const run = ++importRun.current;
    setImportState({ run, files: null, existing: [] });
    try {
      const [files, existing] = await Promise.all([readImportFiles(picked, deps.now()), deps.repo().list()]);
      setImportState((state) => (state?.run === run ? { run, files, existing } : state));
    } catch (error) {
      // Reading never fails for one file; only the list of this computer's templates can.
      console.warn("transfer: a picked file could not be read", error);
      setImportState((state) => (state?.run === run ? null : state));
      toast.show({ tone: "danger", title: t("pickFailed"), body: errorText(error), durationMs: 0 });
    }
  };

  const runImport = async (plan: ImportPlanItem[]) => {
    setImporting(true);
    try {
      const result = await applyImport(plan, deps.repo(), deps.now());
      setImportState(null);
      toast.show(toastOf(importToast(result, t)));
      if (result.added + result.replaced > 0) alignmentReminderStore.getState().remind();
    } finally {
      setImporting(false);
      reload();
    }
  };

  const closeImport = () => {
    importRun.current += 1;
    setImportState(null);
  };

  const chequeImageSaved = async (assetId: string) => {
    const shown = imageTarget;
    if (!shown) return;
    try {
      const stored = (await deps.repo().get(shown.id)) ?? shown;
      await deps.repo().save({ ...stored, backgroundAssetId: assetId, updatedAt: deps.now().toISOString() });
      setImageTarget(null);
      toast.show({ tone: "success", title: t("chequeImage.added") });
      reload();
    } catch (error) {
      console.warn("transfer: the cheque image could not be saved", error);
      toast.show({ tone: "danger", title: t("common:chequeImage.saveFailed"), body: errorText(error), durationMs: 0 });
    }
  };

  const dialogs = (
    <>
      <ExportTemplatesDialog target={target} busy={exporting} onClose={() => setTarget(null)} onSave={() => void saveExport()} />
      <ImportTemplatesDialog
        open={importState !== null}
        files={importState?.files ?? null}
        existing={importState?.existing ?? []}
        busy={importing}
        onClose={closeImport}
        onImport={(plan) => void runImport(plan)}
      />
      <ChequeImageDialog template={imageTarget} onClose={() => setImageTarget(null)} onSaved={(assetId) => void chequeImageSaved(assetId)} />
    </>
  );

  return { exportAll, exportOne, importFiles, addChequeImage: setImageTarget, dialogs };
}
