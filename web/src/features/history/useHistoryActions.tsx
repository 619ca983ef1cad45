/**
 * The history's cheque actions: preview, reprint, PDF export and void. Each works on the records
 * read fresh for it, with the layout stored with every cheque; each change ends in `onChanged`.
 */
import { useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ChequeRecord } from "../../app/data/repos/cheques";
import type { HistoryEntry } from "../../app/data/repos/history";
import { getServices } from "../../app/data/services";
import { safeFileName } from "../../app/files";
import { exportChequesPdf, printErrorText, usePrinterProfiles } from "../../app/print";
import { Menu, useToast, type MenuItem } from "../../app/ui";
import { useLatest } from "../../app/ui/useLatest";
import { PrintDialog, type PrintPart } from "@/features/print";
import { isLive, leftOutText, liveRows, recordJobs, recordReprint, splitPrintable, voidRows } from "./actionWrites";
import { ChequePreviewDrawer } from "./ChequePreviewDrawer";
import { historyEntryFromRecord, loadHistoryRecords } from "./historyRecords";

import type { HistoryActions, HistoryActionsOptions } from "./historyActions";
import { VoidChequesDialog, type VoidRequest } from "./VoidChequesDialog";
import { formatAmountText } from "@/app/model/money";
import { formatDayText } from "@/app/model/dates";

function loadRecords(rows: readonly Pick<HistoryEntry, "id">[]): Promise<ChequeRecord[]> {
  const { repos } = getServices();
  return loadHistoryRecords(rows, { getMany: (ids) => repos.history.getMany(ids), getTemplate: (id) => repos.templates.get(id) });
}

/** The print dialog's line for one cheque: date · payee · amount. */
export const reprintLabel = (record: ChequeRecord): string =>
  `${formatDayText(record.values.date)} · ${record.values.payee} · ${formatAmountText(record.values.amount)}`;

export function useHistoryActions(options: HistoryActionsOptions): HistoryActions {
  const { t } = useTranslation(["history", "common", "batch", "print"]);
  const toast = useToast();
  const printers = usePrinterProfiles();
  const latest = useLatest({ ...options, t, toast });

  const [menu, setMenu] = useState<{ row: HistoryEntry; anchor: HTMLElement } | null>(null);
  const [voidRequest, setVoidRequest] = useState<VoidRequest | null>(null);
  const [voiding, setVoiding] = useState(false);
  const [printing, setPrinting] = useState<ChequeRecord[] | null>(null);
  const [preview, setPreview] = useState<ChequeRecord | null>(null);
  const voidBusy = useRef(false);

  const tr = useCallback((key: string, values?: Record<string, unknown>) => latest.current.t(key, values ?? {}) as string, [latest]);
  const fail = useCallback(
    (error: unknown) => latest.current.toast.show({ tone: "danger", title: tr("common:errors.generic"), body: printErrorText(tr, error) }),
    [latest, tr],
  );

  /** The records of the rows, or null (with the failure shown) when they cannot be read. */
  const read = useCallback(
    async (rows: readonly HistoryEntry[]): Promise<ChequeRecord[] | null> => {
      try {
        return await loadRecords(rows);
      } catch (error) {
        console.error("history: the cheques could not be read", error);
        fail(error);
        return null;
      }
    },
    [fail],
  );

  /** The saved path, or null when the save dialog was closed; nothing about any cheque changes. */
  const exportRecords = useCallback(
    (records: readonly ChequeRecord[]) => exportChequesPdf(recordJobs(records), `${safeFileName(latest.current.pdfName)}.pdf`),
    [latest],
  );

  const savePdfFor = useCallback(
    async (rows: readonly HistoryEntry[]) => {
      const live = liveRows(rows);
      if (live.length === 0) return;
      const records = await read(live);
      if (!records) return;
      const { printable, leftOut } = splitPrintable(records);
      if (leftOut.length > 0) latest.current.toast.show({ tone: "warning", title: leftOutText(tr, leftOut.map(reprintLabel)) });
      if (printable.length === 0) return;
      try {
        if ((await exportRecords(printable)) !== null) latest.current.toast.show({ tone: "success", title: tr("pdfSaved") });
      } catch (error) {
        fail(error);
      }
    },
    [read, exportRecords, fail, latest, tr],
  );

  /** Opens the print dialog, unless none of the records can print: then it only says why. */
  const openReprint = useCallback(
    (records: ChequeRecord[]) => {
      const { printable, leftOut } = splitPrintable(records);
      if (printable.length > 0) setPrinting(records);
      else if (leftOut.length > 0) latest.current.toast.show({ tone: "warning", title: leftOutText(tr, leftOut.map(reprintLabel)) });
    },
    [latest, tr],
  );

  const reprint = useCallback(
    async (rows: readonly HistoryEntry[]) => {
      const live = liveRows(rows);
      if (live.length === 0) return;
      const records = await read(live);
      if (records && records.length > 0) openReprint(records);
    },
    [read, openReprint],
  );

  const showPreview = useCallback(
    async (row: HistoryEntry) => {
      const records = await read([row]);
      if (records?.[0]) setPreview(records[0]);
    },
    [read],
  );

  const askVoid = useCallback((rows: readonly HistoryEntry[], name?: string) => {
    if (liveRows(rows).length === 0) return;
    setVoidRequest(name ? { rows, name } : { rows });
  }, []);

  const confirmVoid = async () => {
    const request = voidRequest;
    if (!request || voidBusy.current) return;
    voidBusy.current = true;
    setVoiding(true);
    try {
      const count = await voidRows(request.rows, getServices().repos.cheques);
      setVoidRequest(null);
      latest.current.toast.show({ tone: "success", title: tr("voidedCount", { count }) });
      latest.current.onChanged();
    } catch (error) {
      // The cheques voided before the failure stay void; the dialog stays for another try.
      console.error("history: voiding failed", error);
      fail(error);
    } finally {
      voidBusy.current = false;
      setVoiding(false);
    }
  };

  const openMenu = useCallback((row: HistoryEntry, anchor: HTMLElement) => setMenu({ row, anchor }), []);

  const menuItems: MenuItem[] = menu
    ? [
        { id: "reprint", label: tr("actions.reprint"), disabled: !isLive(menu.row), onSelect: () => void reprint([menu.row]) },
        { id: "show", label: tr("actions.show"), onSelect: () => void showPreview(menu.row) },
        { id: "pdf", label: tr("actions.exportPdf"), disabled: !isLive(menu.row), onSelect: () => void savePdfFor([menu.row]) },
        { id: "void", label: tr("actions.voidCheque"), danger: true, separatorBefore: true, disabled: !isLive(menu.row), onSelect: () => askVoid([menu.row]) },
      ]
    : [];

  const printParts = (records: readonly ChequeRecord[]): PrintPart[] => [
    {
      labels: records.map(reprintLabel),
      prepare: async () => recordJobs(records),
      confirm: async (good, printerName) => {
        await recordReprint(records, good, printerName, getServices().repos.cheques, () => new Date().toISOString());
        latest.current.onChanged();
      },
    },
  ];

  // A cheque without an amount above zero is named and left out, never printed again.
  const { printable: reprintable, leftOut } = splitPrintable(printing ?? []);
  const templateIds = new Set(reprintable.map((record) => record.templateId));
  const overlays = (
    <>
      <Menu items={menuItems} open={menu !== null} onOpenChange={(open) => !open && setMenu(null)} anchor={menu?.anchor ?? null} />
      <ChequePreviewDrawer
        record={preview}
        onClose={() => setPreview(null)}
        onReprint={(record) => openReprint([record])}
        onExportPdf={(record) => void savePdfFor([historyEntryFromRecord(record)])}
      />
      <VoidChequesDialog request={voidRequest} busy={voiding} onCancel={() => setVoidRequest(null)} onConfirm={() => void confirmVoid()} />
      {printing && (
        <PrintDialog
          open
          onClose={() => setPrinting(null)}
          count={reprintable.length}
          variant="reprint"
          printers={printers}
          templateId={templateIds.size === 1 ? reprintable[0]?.templateId : undefined}
          sizes={reprintable.map((record) => record.snapshot)}
          options={<p className="m-0 text-xs text-fg-muted">{tr("reprintBody")}</p>}
          warnings={leftOut.length > 0 ? [leftOutText(tr, leftOut.map(reprintLabel))] : undefined}
          parts={() => printParts(reprintable)}
          exportPdf={async () => {
            if ((await exportRecords(reprintable)) !== null) latest.current.toast.show({ tone: "success", title: tr("pdfSaved") });
          }}
          onFinished={(count) => {
            if (count > 0) latest.current.toast.show({ tone: "success", title: tr("reprinted", { count }) });
          }}
        />
      )}
    </>
  );

  return {
    previewId: preview?.id ?? null,
    // Each reports its own failures, so the screens need not wait for them.
    showPreview,
    openMenu,
    reprint,
    savePdfFor,
    askVoid,
    overlays,
  };
}
