import type { ReactNode } from "react";
import type { Tone } from "../tones";

export interface GridRow {
  id: string;
}

export type CellEditorKind = "text" | "number" | "date" | "select";

export interface CellOption {
  value: string;
  label: string;
  disabled?: boolean;
}

export interface DataGridColumn<R extends GridRow> {
  key: string;
  header: ReactNode;
  /** Default: the row's property named `key`. */
  getValue?: (row: R) => unknown;
  /** Default: the value text. */
  render?: (row: R) => ReactNode;
  editable?: boolean | ((row: R) => boolean);
  editor?: CellEditorKind;
  options?: readonly CellOption[];
  /** Default: "end" for numeric columns, else "start". */
  align?: "start" | "center" | "end";
  numeric?: boolean;
  dir?: "ltr" | "rtl" | "auto";
  /** A number is px; a text is any CSS length. */
  width?: number | string;
  minWidth?: number | string;
  wrap?: boolean;
}

export interface GridGroup {
  id: string;
  label: ReactNode;
  sublabel?: ReactNode;
  leading?: ReactNode;
  tone?: Tone;
  /** Cells by column key. */
  cells?: Readonly<Record<string, ReactNode>>;
  actions?: ReactNode;
}
