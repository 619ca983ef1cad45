import { useId, type ReactNode } from "react";
import { joinClasses } from "../theme";

export interface FormFieldProps {
  label: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  children: ReactNode;
  /** The id of the control the label names. */
  htmlFor?: string;
  /** The label in a 7 rem column at the start instead of above. */
  inline?: boolean;
  required?: boolean;
  className?: string;
}

const present = (node: ReactNode) => node !== undefined && node !== null && node !== false && node !== "";

/** A control with its label above (or beside it) and its error or hint below. */
export function FormField({ label, hint, error, children, htmlFor, inline = false, required = false, className }: FormFieldProps) {
  const messageId = useId();
  const hasError = present(error);
  // The polite region is always there, so an error that appears is announced.
  const messages = (
    <>
      <div id={hasError ? messageId : undefined} aria-live="polite" className="text-xs break-words text-danger">
        {hasError && <p className="m-0 mt-1">{error}</p>}
      </div>
      {!hasError && present(hint) && (
        <p id={messageId} className="m-0 mt-1 text-xs break-words text-fg-subtle">
          {hint}
        </p>
      )}
    </>
  );
  const labelElement = (
    <label htmlFor={htmlFor} className={joinClasses("text-xs font-medium text-fg-muted", inline ? "flex min-h-7 w-28 shrink-0 items-center" : "mb-1")}>
      {label}
      {required && (
        <span aria-hidden="true" className="ms-0.5 text-danger">
          *
        </span>
      )}
    </label>
  );
  if (inline) {
    return (
      <div className={joinClasses("flex items-start gap-2", className)}>
        {labelElement}
        <div className="flex min-w-0 flex-1 flex-col">
          {children}
          {messages}
        </div>
      </div>
    );
  }
  return (
    <div className={joinClasses("flex min-w-0 flex-col", className)}>
      {labelElement}
      {children}
      {messages}
    </div>
  );
}
