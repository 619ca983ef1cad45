/**
 * What every control of the field panel shares: the writer that turns a change into an undoable
 * edit of one field, control ids, and the labels of groups and hints.
 */
import type { ReactNode } from "react";
import type { Field } from "@/app/model/template";
import { editorStore } from "./editorStore";
import { controlIdOf, mergeKeyOf } from "./fieldPanelModel";

export interface FieldWriter {
  /** Writes a change of the field; a named control merges its typing into one undo step. */
  patch(changes: Partial<Field>, name?: string): void;
  id(name: string): string;
}

export function fieldWriter(fieldId: string): FieldWriter {
  return {
    patch: (changes, name) => editorStore.getState().updateField(fieldId, changes, true, name === undefined ? undefined : mergeKeyOf(fieldId, name)),
    id: (name) => controlIdOf(fieldId, name),
  };
}

/** A label for a control that is a group (a radio group or a set of switches), not one input. */
export function GroupLabel({ id, children }: { id: string; children: ReactNode }) {
  return (
    <span id={id} className="mb-1 block text-xs font-medium text-fg-muted">
      {children}
    </span>
  );
}

export function Hint({ children }: { children: ReactNode }) {
  return <p className="m-0 mt-1 text-xs break-words text-fg-subtle">{children}</p>;
}
