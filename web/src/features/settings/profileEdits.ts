// The rules of the printer settings' numeric fields, and what of a typed value is stored.
import type { PrinterProfile } from "../../app/data/repos";
import type { ProfileChange } from "../../app/print";
import { commitNumber, type NumberInputProps } from "../../app/ui";

export type ProfileNumberKey = "offsetXMm" | "offsetYMm" | "scaleX" | "scaleY";

export const profileNumberKeys: readonly ProfileNumberKey[] = ["offsetXMm", "offsetYMm", "scaleX", "scaleY"];

interface NumberRule extends Required<Pick<NumberInputProps, "min" | "max" | "step" | "precision">> {
  /** What an emptied field stands for. */
  cleared: number;
}

const offsetRule: NumberRule = { min: -50, max: 50, step: 0.1, precision: 1, cleared: 0 };
const scaleRule: NumberRule = { min: 80, max: 120, step: 0.1, precision: 1, cleared: 100 };

export const profileNumberRules: Readonly<Record<ProfileNumberKey, NumberRule>> = {
  offsetXMm: offsetRule,
  offsetYMm: offsetRule,
  scaleX: scaleRule,
  scaleY: scaleRule,
};

/** The number a field's value stands for: an emptied field is its neutral value. */
export function typedProfileNumber(key: ProfileNumberKey, typed: number | null): number {
  return typed ?? profileNumberRules[key].cleared;
}

/**
 * The number stored for a field's value. A field reports what is typed on the way ("6", then
 * "60"), so only the value brought into the field's range and precision may reach a print.
 */
export function storedProfileNumber(key: ProfileNumberKey, typed: number | null): number {
  return commitNumber(typedProfileNumber(key, typed), profileNumberRules[key]);
}

/** Typed values of the shown profile's numeric fields, which may be out of range or empty. */
export type TypedNumbers = Partial<Record<ProfileNumberKey, number | null>>;

/** The profile as the preview draws it: the typed numbers over the stored ones. */
export function profileAsTyped(profile: PrinterProfile, typed: TypedNumbers): PrinterProfile {
  const shown = { ...profile };
  for (const key of profileNumberKeys) {
    if (key in typed) shown[key] = typedProfileNumber(key, typed[key] ?? null);
  }
  return shown;
}

/** Offsets and scales are the corrections whose saving the printer's setup records. */
export function touchesCorrections(change: ProfileChange): boolean {
  return profileNumberKeys.some((key) => key in change);
}
