import type { ReactNode } from "react";

export interface SettingsRowProps {
  label: ReactNode;
  caption?: ReactNode;
  /** The id of the control the label names. */
  htmlFor?: string;
  /** The control. */
  children?: ReactNode;
}

/** One setting: its label and caption at the start, its control at the end (below, when narrow). */
export function SettingsRow({ label, caption, htmlFor, children }: SettingsRowProps) {
  const labelClass = "text-sm font-medium text-fg";
  return (
    <div className="flex flex-wrap items-center justify-between gap-x-6 gap-y-2 border-b border-border py-3 first:pt-0 last:border-b-0 last:pb-0" data-settings-row="">
      <div className="min-w-0 flex-[1_1_14rem]">
        {htmlFor ? (
          <label htmlFor={htmlFor} className={labelClass}>
            {label}
          </label>
        ) : (
          <div className={labelClass}>{label}</div>
        )}
        {caption !== undefined && caption !== null && <p className="m-0 mt-0.5 text-xs text-fg-subtle">{caption}</p>}
      </div>
      <div className="flex min-w-0 flex-wrap items-center gap-2">{children}</div>
    </div>
  );
}
