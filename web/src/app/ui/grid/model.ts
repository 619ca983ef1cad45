// The data grid's plain logic: cell values, what is editable, the list of lines it draws (group
// headers and rows) and what the selection boxes show and do.
import type { DataGridColumn, GridGroup, GridRow } from "./types";

export function cellValue<R extends GridRow>(column: DataGridColumn<R>, row: R): unknown {
  return column.getValue ? column.getValue(row) : (row as unknown as Record<string, unknown>)[column.key];
}

/** The value as text: empty for null or undefined. */
export function cellText<R extends GridRow>(column: DataGridColumn<R>, row: R): string {
  const value = cellValue(column, row);
  return value === null || value === undefined ? "" : String(value);
}

export function isCellEditable<R extends GridRow>(column: DataGridColumn<R>, row: R, canEdit: boolean): boolean {
  if (!canEdit) return false;
  return typeof column.editable === "function" ? column.editable(row) : column.editable === true;
}

export function columnAlign<R extends GridRow>(column: DataGridColumn<R>): "start" | "center" | "end" {
  return column.align ?? (column.numeric ? "end" : "start");
}

/** One line of the grid body: a group's header or a row. */
export type GridLine<R extends GridRow> =
  | { kind: "group"; key: string; group: GridGroup; rowIds: readonly string[]; collapsed: boolean }
  | { kind: "row"; key: string; row: R; grouped: boolean };

export interface GroupingInput<R extends GridRow> {
  groups?: readonly GridGroup[];
  rowGroupId?: (row: R) => string | null | undefined;
  collapsed: ReadonlySet<string>;
}

/**
 * The lines to draw: each run of rows with the same group id comes after its group's header; rows
 * of a collapsed group are left out; rows whose group is unknown stand alone.
 */
export function gridLines<R extends GridRow>(rows: readonly R[], { groups, rowGroupId, collapsed }: GroupingInput<R>): GridLine<R>[] {
  if (!groups || !rowGroupId) return rows.map((row) => ({ kind: "row", key: `r:${row.id}`, row, grouped: false }));
  const byId = new Map(groups.map((group) => [group.id, group]));
  const membersOf = new Map<string, string[]>();
  const groupOf = rows.map((row) => {
    const id = rowGroupId(row);
    const known = id !== null && id !== undefined && byId.has(id) ? id : null;
    if (known !== null) {
      const members = membersOf.get(known) ?? [];
      members.push(row.id);
      membersOf.set(known, members);
    }
    return known;
  });
  const lines: GridLine<R>[] = [];
  let run: string | null = null;
  let runCount = 0;
  rows.forEach((row, index) => {
    const id = groupOf[index]!;
    if (id !== run) {
      run = id;
      if (id !== null) {
        runCount += 1;
        lines.push({ kind: "group", key: `g:${id}:${runCount}`, group: byId.get(id)!, rowIds: membersOf.get(id)!, collapsed: collapsed.has(id) });
      }
    }
    if (id === null || !collapsed.has(id)) lines.push({ kind: "row", key: `r:${row.id}`, row, grouped: id !== null });
  });
  return lines;
}

/** The lines of a grid read by position: what the grid draws of them is only what is in view. */
export interface GridLineList<R extends GridRow> {
  readonly length: number;
  at(index: number): GridLine<R> | undefined;
  key(index: number): string | undefined;
}

/**
 * `gridLines` read by position. Without groups every row is a line of its own, made when it is
 * drawn: a list of 200,000 rows makes no line object for each row it never shows.
 */
export function gridLineList<R extends GridRow>(rows: readonly R[], grouping: GroupingInput<R>): GridLineList<R> {
  if (!grouping.groups || !grouping.rowGroupId) {
    const key = (index: number) => {
      const row = rows[index];
      return row === undefined ? undefined : `r:${row.id}`;
    };
    return {
      length: rows.length,
      at: (index) => {
        const row = rows[index];
        return row === undefined ? undefined : { kind: "row", key: `r:${row.id}`, row, grouped: false };
      },
      key,
    };
  }
  const lines = gridLines(rows, grouping);
  return { length: lines.length, at: (index) => lines[index], key: (index) => lines[index]?.key };
}

export interface BoxState {
  checked: boolean;
  indeterminate: boolean;
}

/** A box over some rows: checked when all are selected, indeterminate when some are. */
export function boxState(ids: readonly string[], selected: ReadonlySet<string>): BoxState {
  let count = 0;
  for (const id of ids) if (selected.has(id)) count += 1;
  return { checked: ids.length > 0 && count === ids.length, indeterminate: count > 0 && count < ids.length };
}

/**
 * Ticking a box over some rows: selects the ones not yet selected, or, when all are, clears them.
 * Ids selected elsewhere (rows not among these) always stay.
 */
export function toggleRows(ids: readonly string[], selection: readonly string[]): string[] {
  const selected = new Set(selection);
  if (boxState(ids, selected).checked) {
    const clearing = new Set(ids);
    return selection.filter((id) => !clearing.has(id));
  }
  const added = ids.filter((id) => !selected.has(id));
  return [...selection, ...added];
}

export function toggleRow(id: string, selection: readonly string[]): string[] {
  return selection.includes(id) ? selection.filter((other) => other !== id) : [...selection, id];
}

const cssLength = (value: number | string) => (typeof value === "number" ? `${value}px` : value);

/**
 * The table's least width in "fixed" layout: the columns' widths and the box and action columns.
 * A column without a width shares what is left, never less than its `minWidth`.
 */
export function fixedTableMinWidth<R extends GridRow>(columns: readonly DataGridColumn<R>[], selectable: boolean, withActions: boolean): string | undefined {
  const parts = columns.flatMap((column) => {
    const least = column.width ?? column.minWidth;
    return least !== undefined ? [cssLength(least)] : [];
  });
  if (selectable) parts.push("2.25rem");
  if (withActions) parts.push("3rem");
  return parts.length === 0 ? undefined : `calc(${parts.join(" + ")})`;
}

export { cssLength };
