// The look every text-like field shares: 1.75 rem tall, raised, strong border, accent focus ring,
// danger border when invalid, faded when disabled, tinted when read-only. Each state picks its own
// background and border, so no two utilities of one property meet on an element.
import { inputBorderClass, inputFocusClass, joinClasses, transitionClass } from "../theme";

export interface FieldLook {
  invalid?: boolean;
  readOnly?: boolean;
  disabled?: boolean;
  className?: string;
}

/** The border of a field: the danger colour while invalid. */
export function fieldBorder(invalid: boolean | undefined): string {
  return invalid ? "border border-danger" : inputBorderClass;
}

/** A field that draws its own box (an input, a select, a text area). */
export function fieldBox({ invalid, readOnly, className }: FieldLook): string {
  return joinClasses(
    "rounded text-sm text-fg placeholder:text-fg-subtle",
    readOnly ? "bg-surface-2" : "bg-raised",
    fieldBorder(invalid),
    inputFocusClass,
    transitionClass,
    "disabled:pointer-events-none disabled:opacity-50",
    className,
  );
}

/** A box drawn around an input and its icon or suffix; it shows the focus of what it holds. */
export function fieldFrame({ invalid, readOnly, disabled, className }: FieldLook): string {
  return joinClasses(
    "flex h-7 min-w-0 items-center rounded text-sm text-fg",
    readOnly ? "bg-surface-2" : "bg-raised",
    fieldBorder(invalid),
    transitionClass,
    "focus-within:border-accent focus-within:ring-3 focus-within:ring-accent/20",
    disabled && "pointer-events-none opacity-50",
    className,
  );
}

/** The input inside a frame: no box of its own. */
export const bareInputClass = "h-full w-full min-w-0 bg-transparent px-2 outline-none placeholder:text-fg-subtle";
