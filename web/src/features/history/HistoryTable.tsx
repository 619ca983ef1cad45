/** The history's cheques in a dense table: selection, a void cheque struck through, each row's actions. */
import { MoreHorizontal } from "lucide-react";
import { memo, useCallback, useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { doneTime, type HistoryEntry } from "@/app/data/repos/history";
import { profileLabel } from "@/app/print";
import { useWindowWidthClass } from "@/app/shell/useWindowWidthClass";
import { Badge, DataGrid, IconButton, type DataGridColumn, type Tone } from "@/app/ui";
import { joinClasses } from "@/app/theme";
import { statusTone, useHistoryFormats } from "./formats";
import type { HistoryActions } from "./historyActions";
import { formatAmountText } from "@/app/model/money";
import { formatDayText } from "@/app/model/dates";

export interface HistoryTableProps {
  rows: readonly HistoryEntry[];
  actions?: HistoryActions | undefined;
  selection: readonly string[];
  onSelectionChange(ids: string[]): void;
  emptyLabel?: ReactNode;
}

/**
 * A void cheque's texts: struck through and dimmed. A text of its own direction still starts at the
 * column's start, so names in both scripts line up.
 */
const cell = (row: HistoryEntry, content: ReactNode, dir?: "ltr" | "auto") => (
  <span dir={dir} className={joinClasses(dir === "auto" && "block w-fit max-w-full", row.status === "void" && "text-fg-subtle line-through")}>
    {content}
  </span>
);

/** A void cheque's name inside the grid's own cut, isolated box. */
const struck = (row: HistoryEntry, content: string) => (row.status === "void" ? <span className="text-fg-subtle line-through">{content}</span> : content);

function Table({ rows, actions, selection, onSelectionChange, emptyLabel }: HistoryTableProps) {
  const { t, i18n } = useTranslation("history");
  const size = useWindowWidthClass();
  const formats = useHistoryFormats(i18n.language);

  const columns = useMemo<DataGridColumn<HistoryEntry>[]>(() => {
    const all: (DataGridColumn<HistoryEntry> & { show?: boolean })[] = [
      { key: "date", header: t("columns.date"), width: "7rem", numeric: true, align: "start", render: (row) => cell(row, formatDayText(row.values.date), "ltr") },
      // Names share what the fixed columns leave and are cut with an ellipsis (the whole name in a
      // tooltip): a long payee pushed the status and the row's menu out of view.
      { key: "payee", header: t("columns.payee"), dir: "auto", minWidth: "8rem", getValue: (row) => row.values.payee, render: (row) => struck(row, row.values.payee) },
      { key: "amount", header: t("columns.amount"), width: "9rem", numeric: true, align: "end", render: (row) => cell(row, formatAmountText(row.values.amount), "ltr") },
      { key: "template", header: t("columns.template"), show: size !== "compact", dir: "auto", minWidth: "6rem", getValue: (row) => row.templateName, render: (row) => struck(row, row.templateName) },
      {
        key: "doneAt",
        header: t("columns.doneAt"),
        width: "10rem",
        show: size === "wide",
        render: (row) => {
          const done = doneTime(row);
          return cell(row, done ? formats.dateTime(done) : "", "auto");
        },
      },
      { key: "printer", header: t("columns.printer"), width: "8rem", show: size === "wide", render: (row) => cell(row, row.printerName ? profileLabel(row.printerName, t) : "", "auto") },
      { key: "language", header: t("columns.language"), width: "6.5rem", show: size === "wide", render: (row) => cell(row, row.language ? t(`common:languages.${row.language}`) : "") },
      {
        key: "status",
        header: t("columns.status"),
        width: "7.5rem",
        render: (row) => <Badge tone={statusTone[row.status]}>{t(`status.${row.status}`)}</Badge>,
      },
    ];
    return all.filter((column) => column.show !== false).map(({ show: _show, ...column }) => column);
  }, [t, size, formats]);

  const rowStatus = useCallback((row: HistoryEntry): Tone => (row.status === "void" ? "danger" : "neutral"), []);
  const openMenu = actions?.openMenu;
  const rowActions = useMemo(
    () =>
      openMenu
        ? (row: HistoryEntry) => (
            <IconButton icon={MoreHorizontal} size="sm" label={t("actions.rowMenu")} onClick={(event) => openMenu(row, event.currentTarget)} />
          )
        : undefined,
    [openMenu, t],
  );
  const showPreview = actions?.showPreview;

  return (
    <DataGrid
      columns={columns}
      rows={rows}
      dense
      rowStatus={rowStatus}
      selection={selection}
      onSelectionChange={onSelectionChange}
      selectAllLabel={t("selectAll")}
      selectRowLabel={t("selectRow")}
      {...(showPreview && { onRowClick: showPreview })}
      activeRowId={actions?.previewId ?? null}
      {...(rowActions && { rowActions })}
      emptyLabel={emptyLabel}
      maxHeight="min(64vh, 46rem)"
      tableLayout="fixed"
    />
  );
}

/** What the table draws from its props: the actions object is made anew on each render of its screen. */
function sameTable(a: HistoryTableProps, b: HistoryTableProps): boolean {
  return (
    a.rows === b.rows &&
    a.selection === b.selection &&
    a.onSelectionChange === b.onSelectionChange &&
    a.emptyLabel === b.emptyLabel &&
    a.actions?.openMenu === b.actions?.openMenu &&
    a.actions?.showPreview === b.actions?.showPreview &&
    (a.actions?.previewId ?? null) === (b.actions?.previewId ?? null)
  );
}

/**
 * Drawn again only when what it shows changes: the screen's reads that land after its first paint
 * (the deleted templates, the printers) leave the rows, and the layout the grid measures, alone.
 */
export const HistoryTable = memo(Table, sameTable);
