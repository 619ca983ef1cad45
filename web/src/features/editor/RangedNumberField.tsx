import { useState, type ReactNode } from "react";
import { FormField, NumberInput } from "@/app/ui";

export interface RangedNumberFieldProps {
  id: string;
  label: ReactNode;
  hint?: ReactNode;
  value: number;
  /** Called only with values inside the range. */
  onChange: (value: number) => void;
  min?: number;
  max?: number;
  step: number;
  precision?: number;
  suffix?: ReactNode;
  /** What an emptied field means; without it, an empty field is refused like a value out of range. */
  emptyValue?: number;
  className?: string;
}

/**
 * A labelled number field whose value outside the range is refused, never clamped: it is marked
 * while typed, nothing is written, and leaving the field shows the stored value again, so a stray
 * key cannot change what prints.
 */
export function RangedNumberField({ id, label, hint, value, onChange, min, max, step, precision, suffix, emptyValue, className }: RangedNumberFieldProps) {
  const [refused, setRefused] = useState(false);
  // A new key mounts the input afresh from the stored value.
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
