import { useState } from "react";
import { NumberInput } from "@/app/ui";

export interface MinNumberInputProps {
  value: number;
  /** The smallest value written; anything below (or no number) is refused. */
  min: number;
  onValue: (value: number) => void;
  step?: number;
  precision?: number;
  suffix?: string;
  id?: string;
  ariaLabel?: string;
}

/**
 * A number input for a stored length. A value below the minimum is refused rather than raised to
 * it: it is marked while typed, nothing is written, and leaving the input shows the stored value.
 */
export function MinNumberInput({ value, min, onValue, step = 0.5, precision, suffix, id, ariaLabel }: MinNumberInputProps) {
  const [refused, setRefused] = useState(false);
  // A new key mounts the input afresh from the stored value.
  const [generation, setGeneration] = useState(0);
  return (
    <NumberInput
      key={generation}
      id={id}
      value={value}
      step={step}
      precision={precision}
      suffix={suffix}
      ariaLabel={ariaLabel}
      invalid={refused}
      onChange={(next) => {
        const ok = next !== null && Number.isFinite(next) && next >= min;
        setRefused(!ok);
        if (ok && next !== value) onValue(next);
      }}
      onBlur={() => {
        if (!refused) return;
        setRefused(false);
        setGeneration((n) => n + 1);
      }}
    />
  );
}
