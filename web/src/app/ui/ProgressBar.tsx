import { joinClasses } from "../theme";

export interface ProgressBarProps {
  /** 0..1; null or not finite: indeterminate. */
  value: number | null;
  label?: string;
  className?: string;
}

/** The rounded percentage of a fraction clamped to 0..1; null while the amount is unknown. */
export function progressPercent(value: number | null | undefined): number | null {
  if (value === null || value === undefined || !Number.isFinite(value)) return null;
  return Math.round(Math.min(1, Math.max(0, value)) * 100);
}

/** A thin bar that fills to the value, or pulses while the amount of work is unknown. */
export function ProgressBar({ value, label, className }: ProgressBarProps) {
  const percent = progressPercent(value);
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent ?? undefined}
      className={joinClasses("h-1.5 w-full overflow-hidden rounded-full bg-surface-2", className)}
    >
      {percent === null ? (
        <div className="h-full w-2/5 animate-pulse rounded-full bg-accent" />
      ) : (
        <div className="h-full rounded-full bg-accent transition-[width] duration-base ease-standard" style={{ width: `${percent}%` }} />
      )}
    </div>
  );
}
