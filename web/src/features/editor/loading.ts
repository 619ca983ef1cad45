/**
 * Bringing the template of the editor's address into the editor store. Only the answer for the
 * address still shown counts; unsaved edits survive leaving and coming back, but only while the
 * stored template is the one they were made on.
 */
import { useEffect, useState } from "react";
import { frontendLog } from "@/app/data/frontendLog";
import { getServices } from "@/app/data/services";
import type { Template } from "@/app/model/template";
import { uiSettingsStore } from "@/app/prefs/store";
import { editorStore, isTemplateDirty, type EditorData, type EditorStore } from "./editorStore";
import { errorText } from "@/app/model/errorText";

export type EditorLoadState =
  | { status: "loading" }
  | { status: "ready" }
  /** `error`: why the stored template could not be read; null when there is none. */
  | { status: "missing"; error: string | null };

export interface EditorLoadDeps {
  get(id: string): Promise<Template | null>;
  store: EditorStore;
  /** Remembers the template last opened (the templates list highlights it). */
  rememberTemplate(id: string): void;
  logError(message: string): void;
}

const pageLoadDeps: EditorLoadDeps = {
  get: (id) => getServices().repos.templates.get(id),
  store: editorStore,
  rememberTemplate: (id) => {
    const settings = uiSettingsStore.getState();
    if (settings.lastTemplateId !== id) settings.update({ lastTemplateId: id });
  },
  logError: (message) => void frontendLog("error", message),
};

/** The change time of the template as it was last loaded or saved, from the store's saved text. */
function savedUpdatedAt(savedJson: string): string | null {
  try {
    const saved: unknown = JSON.parse(savedJson);
    const at = typeof saved === "object" && saved !== null ? (saved as { updatedAt?: unknown }).updatedAt : undefined;
    return typeof at === "string" ? at : null;
  } catch {
    return null;
  }
}

/**
 * True when the store's unsaved copy of `stored` may be kept: same template, dirty, and made on the
 * stored version (an import or a change from the list since then makes it stale).
 */
export function keepsUnsavedCopy(state: Pick<EditorData, "template" | "savedJson">, stored: Template): boolean {
  return state.template?.id === stored.id && isTemplateDirty(state) && savedUpdatedAt(state.savedJson) === stored.updatedAt;
}

/** Puts `stored` into the store unless the store's unsaved copy of it is to be kept. */
export function openInEditor(store: EditorStore, stored: Template): void {
  const state = store.getState();
  if (!keepsUnsavedCopy(state, stored)) state.load(stored);
}

interface Tracked {
  id: string | undefined;
  state: EditorLoadState;
}

/** Loads the template `templateId` whenever it changes, and tells how far that got. */
export function useEditorLoad(templateId: string | undefined, deps: EditorLoadDeps = pageLoadDeps): EditorLoadState {
  const [tracked, setTracked] = useState<Tracked>({ id: undefined, state: { status: "loading" } });

  useEffect(() => {
    // Cleared when the address changes: a late answer for an earlier address is dropped.
    let current = true;
    const settle = (state: EditorLoadState) => {
      if (current) setTracked({ id: templateId, state });
    };
    if (templateId === undefined) {
      settle({ status: "missing", error: null });
      return;
    }
    deps.get(templateId).then(
      (stored) => {
        if (!current) return;
        if (!stored) return settle({ status: "missing", error: null });
        openInEditor(deps.store, stored);
        deps.rememberTemplate(templateId);
        settle({ status: "ready" });
      },
      (error: unknown) => {
        if (!current) return;
        deps.logError(`template ${templateId} could not be opened: ${errorText(error)}`);
        settle({ status: "missing", error: errorText(error) });
      },
    );
    return () => {
      current = false;
    };
  }, [templateId, deps]);

  // Until the answer for this address is in, the screen is loading, whatever an earlier one said.
  return tracked.id === templateId ? tracked.state : { status: "loading" };
}
