/** The history screens' buttons for many cheques at once: Excel, PDF, reprint and void. */
import { FileDown, FileSpreadsheet, MoreHorizontal, Printer } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { HistoryEntry } from "../../app/data/repos/history";
import { Button, Menu } from "../../app/ui";
import { liveRows } from "./actionWrites";
import { useHistoryExport } from "./useHistoryExport";
import type { HistoryActions } from "./historyActions";

type Rows = readonly HistoryEntry[];

export interface ExportExcelButtonProps {
  disabled: boolean;
  /** Reads the rows to export when the export starts. */
  load(): Promise<Rows>;
  /** The base of the file's and the sheet's name. */
  name: string;
}

export function ExportExcelButton({ disabled, load, name }: ExportExcelButtonProps) {
  const { t } = useTranslation("history");
  const { exporting, exportRows } = useHistoryExport();
  return (
    <Button variant="secondary" icon={FileSpreadsheet} loading={exporting} disabled={disabled || exporting} onClick={() => void exportRows(load, name)}>
      {t("export.button")}
    </Button>
  );
}

export interface SelectionActionsProps {
  selected: Rows;
  actions: HistoryActions;
}

/** Export PDF and Reprint for the selected single cheques. */
export function SelectionActions({ selected, actions }: SelectionActionsProps) {
  const { t } = useTranslation("history");
  const live = liveRows(selected).length;
  return (
    <>
      <Button variant="secondary" icon={FileDown} disabled={live === 0} onClick={() => actions.savePdfFor(selected)}>
        {t("actions.exportPdf")}
      </Button>
      <Button variant="secondary" icon={Printer} disabled={live === 0} onClick={() => actions.reprint(selected)}>
        {t("actions.reprintCount", { count: live })}
      </Button>
    </>
  );
}

export interface BatchActionsProps {
  /** The selected rows; empty for the whole batch (as the filters show it). */
  selected: Rows;
  /** The cheques of the batch that match the filters, oldest first. */
  loadAll(): Promise<Rows>;
  /** The cheques of the batch that are not void, as the filters show them. */
  liveCount: number;
  /** The batch's title, isolated, named when the whole batch is voided. */
  title: string;
  actions: HistoryActions;
}

/** The batch header's PDF, reprint and void actions, on the selection or else the whole batch. */
export function BatchActions({ selected, loadAll, liveCount, title, actions }: BatchActionsProps) {
  const { t } = useTranslation("history");
  const whole = selected.length === 0;
  const count = whole ? liveCount : liveRows(selected).length;
  const withRows = (act: (rows: Rows) => void) => async () => {
    if (!whole) return act(selected);
    try {
      act(await loadAll());
    } catch (error) {
      console.error("history: the batch's cheques could not be read", error);
    }
  };
  return (
    <>
      <Button variant="secondary" icon={FileDown} disabled={count === 0} onClick={() => void withRows(actions.savePdfFor)()}>
        {t("actions.exportPdf")}
      </Button>
      <Button variant="secondary" icon={Printer} disabled={count === 0} onClick={() => void withRows(actions.reprint)()}>
        {t(whole ? "actions.reprintBatch" : "actions.reprintSelected", { count })}
      </Button>
      <Menu
        trigger={<MoreHorizontal className="size-4" aria-hidden="true" />}
        triggerLabel={t("detail.moreActions")}
        items={[
          {
            id: "void",
            label: t(whole ? "actions.voidBatch" : "actions.voidSelected"),
            danger: true,
            disabled: count === 0,
            onSelect: () => void withRows((rows) => actions.askVoid(rows, whole ? title : undefined))(),
          },
        ]}
      />
    </>
  );
}
