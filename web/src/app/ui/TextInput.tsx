import { forwardRef, type FocusEvent, type KeyboardEvent } from "react";
import { joinClasses } from "../theme";
import { bareInputClass, fieldBox, fieldFrame } from "./fieldClasses";
import { renderIcon, type IconSource } from "./icon";

export interface TextInputProps {
  value: string;
  onChange: (text: string) => void;
  type?: string;
  placeholder?: string;
  dir?: "ltr" | "rtl" | "auto";
  /** Drawn at the start edge. */
  icon?: IconSource;
  onBlur?: (event: FocusEvent<HTMLInputElement>) => void;
  onFocus?: (event: FocusEvent<HTMLInputElement>) => void;
  onKeyDown?: (event: KeyboardEvent<HTMLInputElement>) => void;
  maxLength?: number;
  readOnly?: boolean;
  invalid?: boolean;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
  className?: string;
}

/** A one-line text field. */
export const TextInput = forwardRef<HTMLInputElement, TextInputProps>(function TextInput(
  { value, onChange, type = "text", placeholder, dir, icon, onBlur, onFocus, onKeyDown, maxLength, readOnly, invalid, id, name, disabled, ariaLabel, autoFocus, className },
  ref,
) {
  const input = (
    <input
      ref={ref}
      id={id}
      name={name}
      type={type}
      value={value}
      placeholder={placeholder}
      dir={dir}
      maxLength={maxLength}
      readOnly={readOnly}
      disabled={disabled}
      aria-label={ariaLabel}
      aria-invalid={invalid || undefined}
      autoFocus={autoFocus}
      onChange={(event) => onChange(event.target.value)}
      onBlur={onBlur}
      onFocus={onFocus}
      onKeyDown={onKeyDown}
      className={icon ? bareInputClass : fieldBox({ invalid, readOnly, className: joinClasses("h-7 w-full min-w-0 px-2", className) })}
    />
  );
  if (!icon) return input;
  return (
    <div className={fieldFrame({ invalid, disabled, readOnly, className })}>
      <span className="ps-2 text-fg-subtle">{renderIcon(icon, "size-4 shrink-0")}</span>
      {input}
    </div>
  );
});

export interface TextAreaProps {
  value: string;
  onChange: (text: string) => void;
  rows?: number;
  placeholder?: string;
  dir?: "ltr" | "rtl" | "auto";
  onBlur?: (event: FocusEvent<HTMLTextAreaElement>) => void;
  mono?: boolean;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
  invalid?: boolean;
  readOnly?: boolean;
  className?: string;
}

/** A text field of several lines, resizable in height. */
export const TextArea = forwardRef<HTMLTextAreaElement, TextAreaProps>(function TextArea(
  { value, onChange, rows = 3, placeholder, dir, onBlur, mono, id, name, disabled, ariaLabel, autoFocus, invalid, readOnly, className },
  ref,
) {
  return (
    <textarea
      ref={ref}
      id={id}
      name={name}
      rows={rows}
      value={value}
      placeholder={placeholder}
      dir={dir}
      disabled={disabled}
      readOnly={readOnly}
      aria-label={ariaLabel}
      aria-invalid={invalid || undefined}
      autoFocus={autoFocus}
      onChange={(event) => onChange(event.target.value)}
      onBlur={onBlur}
      className={fieldBox({ invalid, readOnly, className: joinClasses("block w-full min-w-0 resize-y px-2 py-1", mono && "font-mono", className) })}
    />
  );
});
