import { CircleX, TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { focusRingClass, joinClasses, transitionClass } from "../theme";

export interface ThumbnailProps {
  label: ReactNode;
  onSelect?: () => void;
  selected?: boolean;
  status?: "ok" | "warning" | "error";
  statusLabel?: string;
  aspect?: { widthMm: number; heightMm: number };
  children?: ReactNode;
}

/** One cheque among many: its picture in the cheque's proportions, its label and any problem. */
export function Thumbnail({ label, onSelect, selected = false, status = "ok", statusLabel, aspect, children }: ThumbnailProps) {
  const ratio = aspect && aspect.widthMm > 0 && aspect.heightMm > 0 ? `${aspect.widthMm} / ${aspect.heightMm}` : "175 / 82";
  return (
    <div role="listitem" className="min-w-0">
      <button
        type="button"
        onClick={onSelect}
        aria-current={selected ? "true" : undefined}
        className={joinClasses(
          "flex w-full min-w-0 flex-col gap-1.5 rounded-md border bg-surface p-1.5 text-start",
          selected ? "border-accent ring-1 ring-accent ring-inset" : "border-border hover:border-border-strong",
          transitionClass,
          focusRingClass,
        )}
      >
        <span className="flex w-full items-center justify-center overflow-hidden rounded-sm bg-canvas" style={{ aspectRatio: ratio }}>
          {children}
        </span>
        <span className="flex min-h-5 min-w-0 items-center gap-1.5 px-0.5">
          <span dir="auto" className="min-w-0 flex-1 truncate font-mono text-xs text-fg-muted tabular-nums">
            {label}
          </span>
          {status !== "ok" && (
            <span
              className={joinClasses(
                "inline-flex h-5 shrink-0 items-center gap-1 rounded-sm px-1 text-2xs font-semibold",
                status === "warning" ? "bg-warning/12 text-warning" : "bg-danger/12 text-danger",
              )}
            >
              {status === "warning" ? <TriangleAlert className="size-3" aria-hidden="true" /> : <CircleX className="size-3" aria-hidden="true" />}
              {statusLabel}
            </span>
          )}
        </span>
      </button>
    </div>
  );
}
