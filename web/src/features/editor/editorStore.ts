/**
 * The designer's one state container: the template being edited, the selection, undo and redo
 * with their merge rule, and the editor's view settings. Every edit made anywhere in the designer
 * goes through these operations, so each is one undo step or merges into the one before.
 * Fields, zones and templates are never changed in place: every edit makes a new template.
 */
import { create, type StoreApi, type UseBoundStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import { newFieldId } from "@/app/model/fields";
import type { RunLanguage } from "@/app/model/language";
import type { Field, Template, Zone } from "@/app/model/template";
import { roundMm } from "./rounding";
import type { SampleMode } from "./sampleData";
import {
  alignZones,
  allZoneRefs,
  moveZones,
  refExists,
  replaceFieldIn,
  replaceZone,
  selectedFieldIds,
  zoneAt,
  type AlignMode,
} from "./zoneEdit";
import { sameZoneRef, type ZoneRef } from "./zoneRef";

/** Undo steps kept; the oldest goes first. */
export const UNDO_LIMIT = 200;
/** Changes with the same key within this long of the previous one are one undo step. */
export const MERGE_WINDOW_MS = 1000;
export const MIN_USER_ZOOM = 0.25;
export const MAX_USER_ZOOM = 8;
/** Moving copies by this much keeps them from hiding their originals. */
const DUPLICATE_OFFSET_MM = 2;
/** The gap between a field's last zone and one added below it. */
const ADDED_ZONE_GAP_MM = 2;

export interface MergeMark {
  key: string;
  at: number;
}

export interface SettleMark {
  ids: string[];
  seq: number;
}

export interface EditorData {
  template: Template | null;
  /** JSON text of the template as last loaded or saved. */
  savedJson: string;
  /** In the order selected; the first is the primary. */
  selection: ZoneRef[];
  /** Oldest first. */
  past: Template[];
  /** The next redo first. */
  future: Template[];
  lastMerge: MergeMark | null;
  sampleMode: SampleMode;
  previewRun: RunLanguage;
  userZoom: number;
  backgroundOpacity: number;
  showScan: boolean;
  snap: boolean;
  dragging: boolean;
  /** Fields just added, for the canvas's arrival animation. */
  settle: SettleMark | null;
}

export interface EditorActions {
  load(template: Template): void;
  /** `expected`: the template the save started from; a later edit keeps the store dirty. */
  markSaved(saved: Template, expected?: Template): void;
  checkpoint(): void;
  change(updater: (template: Template) => Template, record?: boolean, mergeKey?: string): void;
  undo(): void;
  redo(): void;
  select(ref: ZoneRef | null, additive?: boolean): void;
  selectField(fieldId: string, additive?: boolean): void;
  selectFields(fieldIds: readonly string[]): void;
  selectAll(): void;
  addField(field: Field): void;
  addFields(fields: readonly Field[]): void;
  updateField(fieldId: string, patch: Partial<Field>, record?: boolean, mergeKey?: string): void;
  setZone(ref: ZoneRef, zone: Zone, record?: boolean, mergeKey?: string): void;
  moveSelection(dx: number, dy: number, record?: boolean, mergeKey?: string): void;
  deleteSelection(): void;
  duplicateSelection(): void;
  alignSelection(mode: AlignMode): void;
  matchWidth(): void;
  setSelectionLocked(locked: boolean): void;
  addZone(fieldId: string): void;
  removeZone(ref: ZoneRef): void;
  setSampleMode(mode: SampleMode): void;
  setPreviewRun(run: RunLanguage): void;
  setBackgroundOpacity(value: number): void;
  setShowScan(on: boolean): void;
  setSnap(on: boolean): void;
  setUserZoom(value: number): void;
  setDragging(on: boolean): void;
  clearSettle(): void;
}

export type EditorState = EditorData & EditorActions;
export type EditorStore = UseBoundStore<StoreApi<EditorState>>;

export interface EditorStoreDeps {
  /** Milliseconds since the epoch; the merge rule's clock. */
  now: () => number;
}

function emptyEditorData(): EditorData {
  return {
    template: null,
    savedJson: "",
    selection: [],
    past: [],
    future: [],
    lastMerge: null,
    sampleMode: "typical",
    previewRun: "template",
    userZoom: 1,
    backgroundOpacity: 1,
    showScan: true,
    snap: true,
    dragging: false,
    settle: null,
  };
}

const keepLast = <T>(list: T[]): T[] => (list.length > UNDO_LIMIT ? list.slice(list.length - UNDO_LIMIT) : list);

const existingRefs = (template: Template, selection: readonly ZoneRef[]): ZoneRef[] =>
  selection.filter((ref) => refExists(template, ref));

export function createEditorStore(deps: EditorStoreDeps = { now: () => Date.now() }): EditorStore {
  // Lives as long as the store, which is as long as the page.
  let settleSeq = 0;

  return create<EditorState>()((set, get) => {
    const change: EditorActions["change"] = (updater, record = true, mergeKey) => {
      const { template, lastMerge } = get();
      if (!template) return;
      const now = deps.now();
      const merges =
        record && mergeKey !== undefined && lastMerge !== null && lastMerge.key === mergeKey && now - lastMerge.at <= MERGE_WINDOW_MS;
      if (record && !merges) get().checkpoint();
      const current = get().template as Template;
      set({
        template: updater(current),
        lastMerge: record ? (mergeKey !== undefined ? { key: mergeKey, at: now } : null) : get().lastMerge,
      });
    };

    /** True when the selection names at least one field of the template. */
    const hasSelectedField = (): boolean => {
      const { template, selection } = get();
      return template !== null && selectedFieldIds(template, selection).size > 0;
    };

    const addFields: EditorActions["addFields"] = (fields) => {
      if (fields.length === 0 || !get().template) return;
      change((template) => ({ ...template, fields: [...template.fields, ...fields] }));
      settleSeq += 1;
      set({ selection: fields.flatMap(allZoneRefs), settle: { ids: fields.map((field) => field.id), seq: settleSeq } });
    };

    return {
      ...emptyEditorData(),

      load: (template) =>
        set({
          template,
          savedJson: JSON.stringify(template),
          selection: [],
          past: [],
          future: [],
          lastMerge: null,
          settle: null,
          dragging: false,
        }),

      markSaved: (saved, expected) => {
        if (expected !== undefined && get().template !== expected) set({ savedJson: JSON.stringify(saved) });
        else set({ template: saved, savedJson: JSON.stringify(saved) });
      },

      checkpoint: () => {
        const { template, past } = get();
        if (!template) return;
        set({ past: keepLast([...past, template]), future: [], lastMerge: null });
      },

      change,

      undo: () => {
        const { template, past, future, selection } = get();
        const previous = past[past.length - 1];
        if (!template || !previous) return;
        set({
          template: previous,
          past: past.slice(0, -1),
          future: [template, ...future],
          selection: existingRefs(previous, selection),
          lastMerge: null,
        });
      },

      redo: () => {
        const { template, past, future, selection } = get();
        const next = future[0];
        if (!template || !next) return;
        set({
          template: next,
          past: keepLast([...past, template]),
          future: future.slice(1),
          selection: existingRefs(next, selection),
          lastMerge: null,
        });
      },

      select: (ref, additive = false) => {
        if (ref === null) return set({ selection: [] });
        if (!additive) return set({ selection: [ref] });
        const { selection } = get();
        const selected = selection.some((other) => sameZoneRef(other, ref));
        set({ selection: selected ? selection.filter((other) => !sameZoneRef(other, ref)) : [...selection, ref] });
      },

      selectField: (fieldId, additive = false) => {
        const field = get().template?.fields.find((candidate) => candidate.id === fieldId);
        if (!field) return;
        const refs = allZoneRefs(field);
        if (!additive) return set({ selection: refs });
        set({ selection: [...get().selection.filter((ref) => ref.fieldId !== fieldId), ...refs] });
      },

      selectFields: (fieldIds) => {
        const wanted = new Set(fieldIds);
        const fields = get().template?.fields ?? [];
        set({ selection: fields.filter((field) => wanted.has(field.id)).flatMap(allZoneRefs) });
      },

      selectAll: () => {
        const fields = get().template?.fields ?? [];
        set({ selection: fields.filter((field) => !field.hidden).flatMap(allZoneRefs) });
      },

      addField: (field) => addFields([field]),

      addFields,

      updateField: (fieldId, patch, record = true, mergeKey) =>
        change((template) => replaceFieldIn(template, fieldId, (field) => ({ ...field, ...patch })), record, mergeKey),

      setZone: (ref, zone, record = true, mergeKey) =>
        change((template) => replaceFieldIn(template, ref.fieldId, (field) => replaceZone(field, ref.zoneIndex, zone)), record, mergeKey),

      moveSelection: (dx, dy, record = true, mergeKey) => {
        const { template, selection } = get();
        if (!template || selection.length === 0) return;
        change((current) => moveZones(current, selection, dx, dy), record, mergeKey);
      },

      deleteSelection: () => {
        if (!hasSelectedField()) return;
        const doomed = new Set(get().selection.map((ref) => ref.fieldId));
        change((template) => ({ ...template, fields: template.fields.filter((field) => field.locked || !doomed.has(field.id)) }));
        set({ selection: [] });
      },

      duplicateSelection: () => {
        const { template, selection } = get();
        if (!template) return;
        const ids = selectedFieldIds(template, selection);
        const copies = template.fields
          .filter((field) => ids.has(field.id))
          .map((field): Field => ({
            ...structuredClone(field),
            id: newFieldId(field.type),
            locked: false,
            zones: field.zones.map((zone) => ({
              ...zone,
              x: roundMm(zone.x + DUPLICATE_OFFSET_MM),
              y: roundMm(zone.y + DUPLICATE_OFFSET_MM),
            })),
          }));
        addFields(copies);
      },

      alignSelection: (mode) => {
        const { template, selection } = get();
        if (!template || !selection.some((ref) => refExists(template, ref))) return;
        change((current) => alignZones(current, selection, mode));
      },

      matchWidth: () => {
        const { template, selection } = get();
        const first = selection[0];
        if (!template || selection.length < 2 || !first) return;
        const width = zoneAt(template, first)?.w;
        if (!width) return;
        change((current) =>
          selection.reduce((acc, ref) => {
            const field = acc.fields.find((candidate) => candidate.id === ref.fieldId);
            const zone = field?.zones[ref.zoneIndex];
            if (!field || field.locked || !zone) return acc;
            return replaceFieldIn(acc, field.id, (f) => replaceZone(f, ref.zoneIndex, { ...zone, w: width }));
          }, current),
        );
      },

      setSelectionLocked: (locked) => {
        if (!hasSelectedField()) return;
        const ids = new Set(get().selection.map((ref) => ref.fieldId));
        change((template) => ({
          ...template,
          fields: template.fields.map((field) => (ids.has(field.id) ? { ...field, locked } : field)),
        }));
      },

      addZone: (fieldId) => {
        const field = get().template?.fields.find((candidate) => candidate.id === fieldId);
        if (!field || field.zones.length === 0) return;
        change((template) =>
          replaceFieldIn(template, fieldId, (f) => {
            const last = f.zones[f.zones.length - 1] as Zone;
            const y = roundMm(Math.min(template.heightMm - last.h, last.y + last.h + ADDED_ZONE_GAP_MM));
            return { ...f, zones: [...f.zones, { x: last.x, y, w: last.w, h: last.h }] };
          }),
        );
      },

      removeZone: (ref) => {
        const field = get().template?.fields.find((candidate) => candidate.id === ref.fieldId);
        // A field keeps at least one zone.
        if (!field || field.zones.length < 2 || ref.zoneIndex < 0 || ref.zoneIndex >= field.zones.length) return;
        change((template) =>
          replaceFieldIn(template, ref.fieldId, (f) => ({ ...f, zones: f.zones.filter((_, i) => i !== ref.zoneIndex) })),
        );
        set({
          selection: get().selection.filter((other) => other.fieldId !== ref.fieldId || other.zoneIndex < ref.zoneIndex),
        });
      },

      setSampleMode: (sampleMode) => set({ sampleMode }),
      setPreviewRun: (previewRun) => set({ previewRun }),
      setBackgroundOpacity: (backgroundOpacity) => set({ backgroundOpacity }),
      setShowScan: (showScan) => set({ showScan }),
      setSnap: (snap) => set({ snap }),
      setUserZoom: (value) => set({ userZoom: Math.min(MAX_USER_ZOOM, Math.max(MIN_USER_ZOOM, value)) }),
      setDragging: (dragging) => {
        if (get().dragging !== dragging) set({ dragging });
      },
      clearSettle: () => set({ settle: null }),
    };
  });
}

/** The page's one editor store. */
export const editorStore: EditorStore = createEditorStore();

// The dirty test runs on every store change while a hook watches it; a drag or a selection
// change leaves the template alone, so its JSON text is kept for the template it was made from.
let lastJson: { template: Template; json: string } | null = null;

function jsonOf(template: Template): string {
  if (lastJson?.template !== template) lastJson = { template, json: JSON.stringify(template) };
  return lastJson.json;
}

/**
 * True when the template differs from the one last loaded or saved, compared as JSON text: undoing
 * back to the saved state is clean again, and an edit that only adds a property is not.
 */
export function isTemplateDirty(state: Pick<EditorData, "template" | "savedJson"> = editorStore.getState()): boolean {
  return state.template !== null && jsonOf(state.template) !== state.savedJson;
}

export function useTemplateDirty(store: EditorStore = editorStore): boolean {
  return store(isTemplateDirty);
}

/**
 * Reads a slice of the editor that is an object or a list. Compared member by member, so a slice
 * made afresh on every store change re-renders only when a member really changes.
 */
export function useEditorSlice<T extends object>(selector: (state: EditorState) => T, store: EditorStore = editorStore): T {
  return store(useShallow(selector));
}
