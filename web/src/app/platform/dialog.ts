// The host's file dialogs. Every file the user picks (or names in a save dialog) may be read or
// written through the fs plugin for the rest of the run. Extensions match in any letter case.

import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  /** Without the dot: "xlsx", "pdf". */
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  /** A file name, or a full path whose folder the dialog starts in. */
  defaultPath?: string;
}

/** The picked path, the list of them with `multiple`, or null when the user closed the dialog. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions & { multiple?: false }): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { options });
}

/** The chosen path (the user already agreed to replace an existing file), or null. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options });
}
