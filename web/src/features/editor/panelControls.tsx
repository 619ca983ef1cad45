/**
 * What every control of the field panel shares: the writer that turns a change into an undoable
 * edit of one field, control ids, and a number input that refuses a value out of its range
 * instead of quietly clamping it.
 */
import { useState, type ReactNode } from "react";
import type { Field } from "@/app/model/template";
import { FormField, NumberInput } from "@/app/ui";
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

export interface RangedNumberProps {
  id: string;
  label: ReactNode;
  hint?: ReactNode;
  value: number;
  /** Called only with values inside the range. */
  onChange: (value: number) => void;
  min?: number;
  max?: number;
  step: number;
  precision: number;
  suffix?: ReactNode;
  /** What an emptied field means; without it, an empty field is refused like a value out of range. */
  emptyValue?: number;
  className?: string;
}

/**
 * A value outside the range is never written: the field shows it as invalid while it is typed and
 * gives the stored value back when left, so a stray key cannot change what prints.
 */
export function RangedNumber({ id, label, hint, value, onChange, min, max, step, precision, suffix, emptyValue, className }: RangedNumberProps) {
  const [refused, setRefused] = useState(false);
  // A new key puts the stored value back into the text.
  const [resetKey, setResetKey] = useState(0);
  const accepts = (next: number) => (min === undefined || next >= min) && (max === undefined || next <= max);

  const report = (next: number | null) => {
    const wanted = next ?? emptyValue;
    if (wanted === undefined || !accepts(wanted)) {
      setRefused(true);
      return;
    }
    setRefused(false);
    if (wanted !== value) onChange(wanted);
  };

  return (
    <FormField label={label} hint={hint} htmlFor={id} className={className}>
      <NumberInput
        key={resetKey}
        id={id}
        value={value}
        onChange={report}
        onBlur={() => {
          if (!refused) return;
          setRefused(false);
          setResetKey((key) => key + 1);
        }}
        step={step}
        precision={precision}
        suffix={suffix}
        invalid={refused}
      />
    </FormField>
  );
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
