import { useVirtualizer } from "@tanstack/react-virtual";
import { ChevronDown } from "lucide-react";
import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { focusRingClass, joinClasses, transitionClass } from "../../theme";
import { Checkbox } from "../Checkbox";
import { useLatest } from "../useLatest";
import type { EditorEnd } from "./CellEditor";
import { alignClass, cellPadding, GridRowView, ToneStripe, type RowContext } from "./GridRowView";
import { boxState, cellText, columnAlign, cssLength, fixedTableMinWidth, gridLineList, toggleRow, toggleRows, type GridLine } from "./model";
import { findScrollParent, useColumnFloor } from "./scrolling";
import type { Tone } from "../tones";
import type { DataGridColumn, GridGroup, GridRow } from "./types";

export interface DataGridProps<R extends GridRow> {
  columns: readonly DataGridColumn<R>[];
  rows: readonly R[];
  onCellEdit?: (rowId: string, columnKey: string, text: string) => void;
  rowStatus?: (row: R) => Tone;
  selection?: readonly string[];
  onSelectionChange?: (ids: string[]) => void;
  onRowClick?: (row: R) => void;
  onRowDoubleClick?: (row: R) => void;
  activeRowId?: string | null;
  rowActions?: (row: R) => ReactNode;
  emptyLabel?: ReactNode;
  selectAllLabel?: string;
  selectRowLabel?: string;
  /** Given: the grid scrolls inside this height (px or CSS length) and its header sticks. */
  maxHeight?: number | string;
  dense?: boolean;
  bordered?: boolean;
  tableLayout?: "auto" | "fixed";
  groups?: readonly GridGroup[];
  rowGroupId?: (row: R) => string | null | undefined;
  collapsedGroups?: readonly string[];
  onCollapsedGroupsChange?: (ids: string[]) => void;
  groupToggleLabel?: (group: GridGroup, collapsed: boolean) => string;
  ariaLabel?: string;
}

const NO_IDS: readonly string[] = [];
const OVERSCAN = 8;

/**
 * A table of rows with inline editing, selection boxes, collapsible groups and a sticky header.
 * Only the rows in view are drawn, so a batch of tens of thousands of cheques scrolls like ten.
 * Columns, `rowStatus` and `rowActions` should keep their identity between renders: each row is
 * drawn again only when its own row object, state or these change.
 */
export function DataGrid<R extends GridRow>(props: DataGridProps<R>) {
  const {
    columns,
    rows,
    onCellEdit,
    rowStatus,
    selection,
    onSelectionChange,
    activeRowId = null,
    rowActions,
    emptyLabel,
    selectAllLabel,
    selectRowLabel,
    maxHeight,
    dense = false,
    bordered = true,
    tableLayout = "auto",
    groups,
    rowGroupId,
    collapsedGroups,
    onCollapsedGroupsChange,
    groupToggleLabel,
    ariaLabel,
  } = props;
  const gridId = useId().replace(/[^a-zA-Z0-9_-]/g, "");
  const latest = useLatest(props);
  const selectable = selection !== undefined && onSelectionChange !== undefined;
  const fixed = tableLayout === "fixed";

  // Collapsed groups: the parent's when it gives them, else our own.
  const [ownCollapsed, setOwnCollapsed] = useState<readonly string[]>(NO_IDS);
  const ownCollapsedRef = useLatest(ownCollapsed);
  const collapsedList = collapsedGroups ?? ownCollapsed;
  const collapsed = useMemo(() => new Set(collapsedList), [collapsedList]);
  const toggleGroup = useCallback(
    (id: string) => {
      const { collapsedGroups: given, onCollapsedGroupsChange: report } = latest.current;
      const current = given ?? ownCollapsedRef.current;
      const next = current.includes(id) ? current.filter((other) => other !== id) : [...current, id];
      if (given === undefined) setOwnCollapsed(next);
      report?.(next);
    },
    [latest, ownCollapsedRef],
  );

  const lines = useMemo(() => gridLineList(rows, { groups, rowGroupId, collapsed }), [rows, groups, rowGroupId, collapsed]);
  const selected = useMemo(() => new Set(selection ?? NO_IDS), [selection]);
  const rowIds = useMemo(() => rows.map((row) => row.id), [rows]);

  const [editing, setEditing] = useState<{ rowId: string; key: string } | null>(null);
  const [refocus, setRefocus] = useState<{ rowId: string; key: string } | null>(null);

  // The scroll area: our own when the height is capped, else the nearest scrolling ancestor.
  const own = useRef<HTMLDivElement | null>(null);
  const body = useRef<HTMLTableSectionElement | null>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [scrollMargin, setScrollMargin] = useState(0);
  useLayoutEffect(() => {
    const element = maxHeight !== undefined ? own.current : findScrollParent(own.current);
    setScroller(element);
  }, [maxHeight]);
  // Where the body starts inside the scroll area; content above the grid can move it.
  useLayoutEffect(() => {
    if (!scroller || !body.current) return;
    const offset = body.current.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    const rounded = Math.round(offset);
    if (rounded !== scrollMargin) setScrollMargin(rounded);
  });

  // The virtualizer measures every line again whenever its key function changes, so it changes
  // only with the lines.
  const lineKey = useCallback((index: number) => lines.key(index) ?? index, [lines]);
  const estimateSize = useCallback(() => (dense ? 29 : 37), [dense]);
  const scrollElement = useCallback(() => scroller, [scroller]);
  const virtualizer = useVirtualizer<HTMLElement, HTMLTableRowElement>({
    count: lines.length,
    getScrollElement: scrollElement,
    estimateSize,
    overscan: OVERSCAN,
    scrollMargin,
    getItemKey: lineKey,
    useFlushSync: false,
  });
  const items = virtualizer.getVirtualItems();
  const total = virtualizer.getTotalSize();
  const padTop = items.length > 0 ? items[0]!.start - scrollMargin : 0;
  const padBottom = items.length > 0 ? total - (items.at(-1)!.end - scrollMargin) : 0;

  // An editor whose row has scrolled away has committed (see CellEditor); close it here too.
  const renderedRowIds = new Set(
    items.flatMap((item) => {
      const line = lines.at(item.index);
      return line?.kind === "row" ? [line.row.id] : [];
    }),
  );
  const editingGone = editing !== null && scroller !== null && !renderedRowIds.has(editing.rowId);
  useEffect(() => {
    if (editingGone) setEditing(null);
  }, [editingGone]);

  const context = useMemo<RowContext<R>>(
    () => ({
      gridId,
      columns,
      canEdit: onCellEdit !== undefined,
      selectable,
      selectRowLabel,
      rowActions,
      clickable: props.onRowClick !== undefined || props.onRowDoubleClick !== undefined,
      openable: props.onRowClick !== undefined,
      dense,
      fixed,
      toggleRow: (id) => {
        const { selection: current = NO_IDS, onSelectionChange: report } = latest.current;
        report?.(toggleRow(id, current));
      },
      rowClick: (row) => latest.current.onRowClick?.(row),
      rowDoubleClick: (row) => latest.current.onRowDoubleClick?.(row),
      startEdit: (rowId, key) => {
        setRefocus(null);
        setEditing({ rowId, key });
      },
      endEdit: (rowId, key, text, how: EditorEnd) => {
        setEditing((current) => (current && current.rowId === rowId && current.key === key ? null : current));
        setRefocus(how === "leave" ? null : { rowId, key });
        if (text !== null) commitEdit(rowId, key, text);
      },
      dropEdit: (rowId, key, text) => commitEdit(rowId, key, text),
      refocused: () => setRefocus(null),
      measure: virtualizer.measureElement,
    }),
    // Handlers read the latest props; only what rows draw with makes them draw again.
    [gridId, columns, onCellEdit !== undefined, selectable, selectRowLabel, rowActions, props.onRowClick !== undefined || props.onRowDoubleClick !== undefined, props.onRowClick !== undefined, dense, fixed, virtualizer],
  );
  function commitEdit(rowId: string, key: string, text: string) {
    const { rows: current, columns: currentColumns, onCellEdit: report } = latest.current;
    const row = current.find((candidate) => candidate.id === rowId);
    const column = currentColumns.find((candidate) => candidate.key === key);
    if (!row || !column || !report) return;
    if (text !== cellText(column, row)) report(rowId, key, text);
  }

  const floor = useColumnFloor(own, columns, fixed, lines.length);
  const header = boxState(rowIds, selected);
  const columnCount = columns.length + (selectable ? 1 : 0) + (rowActions ? 1 : 0);
  const sticky = maxHeight !== undefined;

  const grid = (
    <div
      ref={own}
      className={joinClasses("min-w-0", bordered && "min-h-0", sticky ? "overflow-auto" : "overflow-x-auto")}
      style={{ maxHeight: sticky && !bordered ? cssLength(maxHeight) : undefined, clipPath: bordered ? INSIDE_FRAME : undefined }}
      data-data-grid=""
    >
      <table
        aria-label={ariaLabel}
        aria-rowcount={lines.length + 1}
        className={joinClasses("w-full border-separate border-spacing-0", fixed ? "table-fixed" : "table-auto")}
        style={{ minWidth: fixed ? fixedTableMinWidth(columns, selectable, rowActions !== undefined) : undefined }}
      >
        <colgroup>
          {selectable && <col style={{ width: "2.25rem" }} />}
          {columns.map((column) => (
            <col key={column.key} style={{ width: column.width !== undefined ? cssLength(column.width) : floor[column.key] !== undefined ? `${floor[column.key]}px` : undefined }} />
          ))}
          {rowActions && <col style={{ width: "3rem" }} />}
        </colgroup>
        <thead className={joinClasses(sticky && "sticky top-0 z-10")}>
          <tr aria-rowindex={1} className="*:border-b *:border-border">
            {selectable && (
              <th scope="col" className={joinClasses("w-9 bg-surface-2 px-2 text-start", dense ? "py-1" : "py-1.5")}>
                <Checkbox
                  checked={header.checked}
                  indeterminate={header.indeterminate}
                  disabled={rows.length === 0}
                  ariaLabel={selectAllLabel}
                  onChange={() => latest.current.onSelectionChange?.(toggleRows(rowIds, latest.current.selection ?? NO_IDS))}
                />
              </th>
            )}
            {columns.map((column) => (
              <th
                key={column.key}
                id={`${gridId}-col-${column.key}`}
                scope="col"
                data-col={column.key}
                className={joinClasses(
                  "bg-surface-2 text-xs font-semibold whitespace-nowrap text-fg-muted",
                  dense ? "px-2 py-1" : "px-3 py-1.5",
                  alignClass[columnAlign(column)],
                  fixed && "truncate",
                )}
                style={{ minWidth: column.minWidth !== undefined ? cssLength(column.minWidth) : undefined }}
              >
                {column.header}
              </th>
            ))}
            {rowActions && <th scope="col" className="w-12 bg-surface-2" />}
          </tr>
        </thead>
        <tbody ref={body}>
          {lines.length === 0 && emptyLabel !== undefined && emptyLabel !== null && (
            <tr>
              <td colSpan={columnCount} className="px-3 py-8 text-center text-sm text-fg-muted">
                {emptyLabel}
              </td>
            </tr>
          )}
          {padTop > 0 && (
            <tr aria-hidden="true">
              <td colSpan={columnCount} style={{ height: padTop, padding: 0, border: 0 }} />
            </tr>
          )}
          {items.map((item) => {
            const line = lines.at(item.index) as GridLine<R>;
            if (line.kind === "group") {
              return (
                <GroupHeader
                  key={item.key}
                  line={line}
                  dataIndex={item.index}
                  ariaRowIndex={item.index + 2}
                  columns={columns}
                  selectable={selectable}
                  selected={selected}
                  withActions={rowActions !== undefined}
                  dense={dense}
                  measure={virtualizer.measureElement}
                  onToggle={toggleGroup}
                  toggleLabel={groupToggleLabel?.(line.group, line.collapsed)}
                  onSelect={(ids) => latest.current.onSelectionChange?.(toggleRows(ids, latest.current.selection ?? NO_IDS))}
                />
              );
            }
            const row = line.row;
            return (
              <GridRowView
                key={item.key}
                context={context}
                row={row}
                dataIndex={item.index}
                ariaRowIndex={item.index + 2}
                selected={selected.has(row.id)}
                active={activeRowId === row.id}
                tone={rowStatus?.(row) ?? "neutral"}
                editingKey={editing?.rowId === row.id ? editing.key : null}
                refocusKey={refocus?.rowId === row.id ? refocus.key : null}
                grouped={line.grouped}
              />
            );
          })}
          {padBottom > 0 && (
            <tr aria-hidden="true">
              <td colSpan={columnCount} style={{ height: padBottom, padding: 0, border: 0 }} />
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
  // The frame draws the rounded border and holds the height cap, which the scroll area inside shrinks
  // to; that area is cut to the frame's inner curve by a clip path, not by rounded corners of its
  // own: the page's compositor redraws a scroll area clipped to rounded corners on every frame of a
  // moving screen (twice as slow a frame while a screen enters).
  return bordered ? (
    <div className="flex min-w-0 flex-col rounded-lg border border-border bg-surface" style={sticky ? { maxHeight: cssLength(maxHeight) } : undefined}>
      {grid}
    </div>
  ) : (
    grid
  );
}

/** The frame's inner edge: its corners' curve less the 1 px border. */
const INSIDE_FRAME = "inset(0 round calc(var(--radius-lg) - 1px))";

interface GroupHeaderProps<R extends GridRow> {
  line: Extract<GridLine<R>, { kind: "group" }>;
  dataIndex: number;
  ariaRowIndex: number;
  columns: readonly DataGridColumn<R>[];
  selectable: boolean;
  selected: ReadonlySet<string>;
  withActions: boolean;
  dense: boolean;
  measure: (element: HTMLTableRowElement | null) => void;
  onToggle: (id: string) => void;
  toggleLabel: string | undefined;
  onSelect: (ids: readonly string[]) => void;
}

function GroupHeader<R extends GridRow>({ line, dataIndex, ariaRowIndex, columns, selectable, selected, withActions, dense, measure, onToggle, toggleLabel, onSelect }: GroupHeaderProps<R>) {
  const { group, collapsed, rowIds } = line;
  const cells = group.cells ?? {};
  const firstCell = columns.findIndex((column) => Object.hasOwn(cells, column.key));
  const span = firstCell < 0 ? columns.length : Math.max(1, firstCell);
  const box = boxState(rowIds, selected);
  const stop = (event: { stopPropagation(): void }) => event.stopPropagation();
  const tone = group.tone ?? "neutral";
  return (
    <tr
      ref={measure}
      data-index={dataIndex}
      data-group={group.id}
      data-collapsed={collapsed}
      aria-rowindex={ariaRowIndex}
      className="cursor-pointer border-b border-border bg-surface-2/60 hover:bg-surface-2"
      onClick={() => onToggle(group.id)}
    >
      {selectable && (
        <td className={joinClasses("relative w-9 border-b border-border px-2", dense ? "py-1" : "py-1.5")} onClick={stop}>
          <ToneStripe tone={tone} />
          <Checkbox checked={box.checked} indeterminate={box.indeterminate} disabled={rowIds.length === 0} ariaLabel={typeof group.label === "string" ? group.label : undefined} onChange={() => onSelect(rowIds)} />
        </td>
      )}
      <td colSpan={span} className={joinClasses("relative border-b border-border", cellPadding(dense))}>
        {!selectable && <ToneStripe tone={tone} />}
        <div className="flex min-w-0 items-center gap-2">
          <button
            type="button"
            aria-expanded={!collapsed}
            aria-label={toggleLabel}
            data-group-toggle={group.id}
            onClick={(event) => {
              event.stopPropagation();
              onToggle(group.id);
            }}
            className={joinClasses("inline-flex size-5 shrink-0 items-center justify-center rounded text-fg-muted hover:bg-surface hover:text-fg", transitionClass, focusRingClass)}
          >
            <ChevronDown aria-hidden="true" className={joinClasses("size-3.5 transition-transform duration-fast", collapsed && "-rotate-90 rtl:rotate-90")} />
          </button>
          {group.leading}
          <span className="min-w-0 truncate text-sm font-semibold text-fg">{group.label}</span>
          {group.sublabel !== undefined && group.sublabel !== null && <span className="min-w-0 truncate text-xs text-fg-muted">{group.sublabel}</span>}
        </div>
      </td>
      {firstCell >= 0 &&
        columns.slice(span).map((column) => (
          <td key={column.key} className={joinClasses("border-b border-border text-sm", cellPadding(dense), alignClass[columnAlign(column)], column.numeric && "tabular-nums")}>
            {cells[column.key]}
          </td>
        ))}
      {withActions && (
        <td className={joinClasses("border-b border-border text-end whitespace-nowrap", dense ? "px-1 py-0.5" : "px-1.5 py-1")} onClick={stop}>
          {group.actions}
        </td>
      )}
    </tr>
  );
}
