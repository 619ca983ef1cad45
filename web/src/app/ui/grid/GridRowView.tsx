import { memo, useLayoutEffect, useRef, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { focusRingClass, joinClasses } from "../../theme";
import { Checkbox } from "../Checkbox";
import { toneFillClass, type Tone } from "../tones";
import { TruncatedText } from "../TruncatedText";
import { CellEditor, type EditorEnd } from "./CellEditor";
import { cellText, columnAlign, isCellEditable } from "./model";
import type { DataGridColumn, GridRow } from "./types";

/** What every row shares; kept stable by the grid so a row re-renders only when its own data changes. */
export interface RowContext<R extends GridRow> {
  gridId: string;
  columns: readonly DataGridColumn<R>[];
  canEdit: boolean;
  selectable: boolean;
  selectRowLabel: string | undefined;
  rowActions: ((row: R) => ReactNode) | undefined;
  clickable: boolean;
  /** A row opens by Enter or Space as by a click: it is focusable and shows a focus line. */
  openable: boolean;
  dense: boolean;
  fixed: boolean;
  toggleRow(id: string): void;
  rowClick(row: R): void;
  rowDoubleClick(row: R): void;
  startEdit(rowId: string, key: string): void;
  endEdit(rowId: string, key: string, text: string | null, how: EditorEnd): void;
  dropEdit(rowId: string, key: string, text: string): void;
  /** The cell asked for has focus again. */
  refocused(): void;
  measure(element: HTMLTableRowElement | null): void;
}

export interface GridRowViewProps<R extends GridRow> {
  context: RowContext<R>;
  row: R;
  dataIndex: number;
  ariaRowIndex: number;
  selected: boolean;
  active: boolean;
  tone: Tone;
  /** The column being edited in this row. */
  editingKey: string | null;
  /** The column whose cell takes focus back once its editor ends. */
  refocusKey: string | null;
  grouped: boolean;
}

// The active row's 2 px inner line, drawn by its cells: an outline on the row itself is painted
// under the cells' own layers and loses its bottom edge in places.
const activeLine = joinClasses(
  "*:shadow-[inset_0_2px_0_var(--color-selection),inset_0_-2px_0_var(--color-selection)]",
  "ltr:*:first:shadow-[inset_0_2px_0_var(--color-selection),inset_0_-2px_0_var(--color-selection),inset_2px_0_0_var(--color-selection)]",
  "rtl:*:first:shadow-[inset_0_2px_0_var(--color-selection),inset_0_-2px_0_var(--color-selection),inset_-2px_0_0_var(--color-selection)]",
  "ltr:*:last:shadow-[inset_0_2px_0_var(--color-selection),inset_0_-2px_0_var(--color-selection),inset_-2px_0_0_var(--color-selection)]",
  "rtl:*:last:shadow-[inset_0_2px_0_var(--color-selection),inset_0_-2px_0_var(--color-selection),inset_2px_0_0_var(--color-selection)]",
);

// The same line in the focus colour while the row has keyboard focus.
const focusLine = joinClasses(
  "outline-none",
  "focus-visible:*:shadow-[inset_0_2px_0_var(--color-focus),inset_0_-2px_0_var(--color-focus)]",
  "ltr:focus-visible:*:first:shadow-[inset_0_2px_0_var(--color-focus),inset_0_-2px_0_var(--color-focus),inset_2px_0_0_var(--color-focus)]",
  "rtl:focus-visible:*:first:shadow-[inset_0_2px_0_var(--color-focus),inset_0_-2px_0_var(--color-focus),inset_-2px_0_0_var(--color-focus)]",
  "ltr:focus-visible:*:last:shadow-[inset_0_2px_0_var(--color-focus),inset_0_-2px_0_var(--color-focus),inset_-2px_0_0_var(--color-focus)]",
  "rtl:focus-visible:*:last:shadow-[inset_0_2px_0_var(--color-focus),inset_0_-2px_0_var(--color-focus),inset_2px_0_0_var(--color-focus)]",
);

/** The tint of a row by its state: active, then selected, then its tone. */
function rowLook(active: boolean, selected: boolean, tone: Tone): string {
  if (active) return joinClasses("bg-selection/15", activeLine);
  if (selected) return "bg-selection/10 hover:bg-selection/15";
  switch (tone) {
    case "info":
      return "bg-info/10 hover:bg-info/15";
    case "success":
      return "bg-success/10 hover:bg-success/15";
    case "warning":
      return "bg-warning/10 hover:bg-warning/15";
    case "danger":
      return "bg-danger/10 hover:bg-danger/15";
    default:
      return "hover:bg-surface-2/70";
  }
}

export const alignClass = { start: "text-start", center: "text-center", end: "text-end" } as const;

export function cellPadding(dense: boolean): string {
  return dense ? "px-2 py-1" : "px-3 py-2";
}

function GridRowViewInner<R extends GridRow>({ context, row, dataIndex, ariaRowIndex, selected, active, tone, editingKey, refocusKey, grouped }: GridRowViewProps<R>) {
  const { columns, gridId, dense, fixed } = context;
  const cells = useRef(new Map<string, HTMLTableCellElement>());
  // Focus returns to a cell once its editor has gone.
  useLayoutEffect(() => {
    if (refocusKey === null || editingKey !== null) return;
    cells.current.get(refocusKey)?.focus({ preventScroll: true });
    context.refocused();
  }, [refocusKey, editingKey, context]);

  const stop = (event: MouseEvent) => event.stopPropagation();
  return (
    <tr
      ref={context.measure}
      data-index={dataIndex}
      data-row-id={row.id}
      aria-rowindex={ariaRowIndex}
      aria-selected={context.selectable ? selected : undefined}
      aria-current={active ? "true" : undefined}
      tabIndex={context.openable ? 0 : undefined}
      className={joinClasses("*:border-b *:border-border", rowLook(active, selected, tone), context.clickable && "cursor-pointer", context.openable && focusLine)}
      onClick={() => context.rowClick(row)}
      onKeyDown={
        context.openable
          ? (event) => {
              // Keys on a cell, its editor or the selection box are theirs.
              if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
              event.preventDefault();
              context.rowClick(row);
            }
          : undefined
      }
      onDoubleClick={() => context.rowDoubleClick(row)}
    >
      {context.selectable && (
        <td className={joinClasses("relative w-9 px-2 align-middle", dense ? "py-1" : "py-2")} onClick={stop} onDoubleClick={stop}>
          <ToneStripe tone={tone} />
          <Checkbox checked={selected} onChange={() => context.toggleRow(row.id)} ariaLabel={context.selectRowLabel} />
        </td>
      )}
      {columns.map((column, index) => {
        const editable = isCellEditable(column, row, context.canEdit);
        const editing = editingKey === column.key;
        const first = index === 0;
        const onKeyDown = editable
          ? (event: KeyboardEvent<HTMLTableCellElement>) => {
              if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== "F2")) return;
              event.preventDefault();
              event.stopPropagation();
              context.startEdit(row.id, column.key);
            }
          : undefined;
        return (
          <td
            key={column.key}
            ref={(element) => {
              if (element) cells.current.set(column.key, element);
              else cells.current.delete(column.key);
            }}
            tabIndex={editable && !editing ? 0 : undefined}
            data-col={column.key}
            onKeyDown={onKeyDown}
            onDoubleClick={
              editable
                ? (event) => {
                    event.stopPropagation();
                    if (!editing) context.startEdit(row.id, column.key);
                  }
                : undefined
            }
            className={joinClasses(
              "relative align-middle text-sm text-fg",
              editing ? "px-1 py-0.5" : cellPadding(dense),
              alignClass[columnAlign(column)],
              column.numeric && "tabular-nums",
              fixed && !column.wrap && "truncate",
              !fixed && !column.wrap && "whitespace-nowrap",
              editable && focusRingClass,
              editable && "focus-visible:ring-inset",
              first && grouped && "ps-7",
            )}
          >
            {first && !context.selectable && <ToneStripe tone={tone} />}
            {first && grouped && <span aria-hidden="true" className="absolute inset-y-0 start-4 w-px bg-border-strong" />}
            {editing ? (
              <CellEditor
                kind={column.editor ?? "text"}
                initial={cellText(column, row)}
                options={column.options}
                labelledBy={`${gridId}-col-${column.key}`}
                onEnd={(text, how) => context.endEdit(row.id, column.key, text, how)}
                onDrop={(text) => context.dropEdit(row.id, column.key, text)}
              />
            ) : column.dir ? (
              // The value keeps its own direction (a cut one loses its own end); the cell keeps the
              // page's, so every value starts at the header's start.
              fixed && !column.wrap ? (
                <TruncatedText text={cellText(column, row)} dir={column.dir}>
                  {column.render ? column.render(row) : undefined}
                </TruncatedText>
              ) : (
                <span dir={column.dir} className="block w-fit max-w-full">
                  {column.render ? column.render(row) : cellText(column, row)}
                </span>
              )
            ) : column.render ? (
              column.render(row)
            ) : (
              cellText(column, row)
            )}
          </td>
        );
      })}
      {context.rowActions && (
        <td className={joinClasses("w-12 text-end whitespace-nowrap", dense ? "px-1 py-0.5" : "px-1.5 py-1")} onClick={stop} onDoubleClick={stop}>
          {context.rowActions(row)}
        </td>
      )}
    </tr>
  );
}

export function ToneStripe({ tone }: { tone: Tone }) {
  if (tone === "neutral") return null;
  return <span aria-hidden="true" className={joinClasses("absolute inset-y-0 start-0 w-[3px]", toneFillClass[tone])} />;
}

export const GridRowView = memo(GridRowViewInner) as typeof GridRowViewInner;
