/**
 * Writing the edited template: Save (the store's template under its own id), the save an update
 * makes before it restarts the program, and Save as (a copy under a new id and name).
 */
import { getServices } from "@/app/data/services";
import type { TemplatesRepo } from "@/app/data/repos";
import { TemplateError } from "@/app/model/validate";
import type { Template } from "@/app/model/template";
import { newId, nowIso } from "@/app/start/ids";
import { refreshTourFacts } from "@/app/tour/tourStore";
import { editorStore, isTemplateDirty, type EditorStore } from "./editorStore";

export interface EditorSaveDeps {
  repo: Pick<TemplatesRepo, "save">;
  store: EditorStore;
  now: () => string;
  newId: () => string;
  refreshFacts: () => void;
}

const pageSaveDeps = (): EditorSaveDeps => ({
  repo: getServices().repos.templates,
  store: editorStore,
  now: nowIso,
  newId,
  refreshFacts: refreshTourFacts,
});

async function writeTemplate(template: Template, deps: EditorSaveDeps): Promise<Template> {
  const saved = await deps.repo.save({ ...template, updatedAt: deps.now() });
  // Another template opened while the write ran is not the one that was saved.
  const state = deps.store.getState();
  if (state.template?.id === template.id) state.markSaved(saved, template);
  deps.refreshFacts();
  return saved;
}

// The save running for each editor store, if any; a later one waits behind it.
const runningSaves = new WeakMap<EditorStore, Promise<unknown>>();

/**
 * Saves `template` with the current time as its change time. Saves run one at a time: one asked
 * for while another runs waits for it, then writes what the editor holds by then of the same
 * template, so two quick Ctrl+S leave the saved state on the template shown. Edits made while a
 * write runs stay in the editor and keep it dirty. Errors propagate.
 */
export function saveEditorTemplate(template: Template, deps: EditorSaveDeps = pageSaveDeps()): Promise<Template> {
  const before = runningSaves.get(deps.store);
  const latest = () => {
    const held = deps.store.getState().template;
    return held?.id === template.id ? held : template;
  };
  const run = before ? before.then(() => writeTemplate(latest(), deps)) : writeTemplate(template, deps);
  const settled = run.catch(() => undefined);
  runningSaves.set(deps.store, settled);
  void settled.then(() => {
    if (runningSaves.get(deps.store) === settled) runningSaves.delete(deps.store);
  });
  return run;
}

/** Saves the editor's template when it holds unsaved changes; nothing otherwise. */
export async function saveEditorTemplateIfDirty(deps: EditorSaveDeps = pageSaveDeps()): Promise<void> {
  const state = deps.store.getState();
  if (state.template && isTemplateDirty(state)) await saveEditorTemplate(state.template, deps);
}

/**
 * Writes a copy of `template` under a new id with the trimmed `name`; the editor then holds the
 * copy, clean. The template it was made from keeps its last saved state.
 */
export async function saveEditorTemplateAs(template: Template, name: string, deps: EditorSaveDeps = pageSaveDeps()): Promise<Template> {
  const at = deps.now();
  const saved = await deps.repo.save({ ...template, id: deps.newId(), name: name.trim(), createdAt: at, updatedAt: at });
  deps.store.getState().markSaved(saved);
  return saved;
}

/** The name Save as offers: the template's name with " (copy)" in the interface language. */
export function copyName(name: string, copySuffix: string): string {
  return `${name} (${copySuffix})`;
}

/** True when the repository refused the template as not valid (its name, its field sizes…). */
export function isInvalidTemplateError(error: unknown): boolean {
  return error instanceof TemplateError && error.code === "invalid";
}
