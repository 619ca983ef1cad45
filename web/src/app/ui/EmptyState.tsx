import type { ReactNode } from "react";
import { joinClasses } from "../theme";
import { renderIcon, type IconSource } from "./icon";
import { PenScribble } from "./PenScribble";

export interface EmptyStateProps {
  icon?: IconSource;
  title: ReactNode;
  body?: ReactNode;
  action?: ReactNode;
  /** Draws the guilloche behind the icon. */
  ornament?: boolean;
  className?: string;
}

/** What a place shows when it has nothing yet: an icon, a title, a line of help and what to do. */
export function EmptyState({ icon, title, body, action, ornament = false, className }: EmptyStateProps) {
  return (
    <div className={joinClasses("flex flex-col items-center px-6 py-10 text-center", className)}>
      {icon && (
        <div className={joinClasses("relative flex items-center justify-center", ornament ? "mt-6 mb-9" : "mb-3")}>
          {ornament && <PenScribble className="pointer-events-none absolute top-1/2 left-1/2 w-44 max-w-none -translate-x-1/2 -translate-y-1/2 opacity-60" />}
          <div className="relative flex size-10 items-center justify-center rounded-lg border border-border bg-raised text-fg-muted shadow-sm">{renderIcon(icon, "size-5")}</div>
        </div>
      )}
      <h2 className="text-base font-semibold text-fg">{title}</h2>
      {body !== undefined && body !== null && <div className="mt-1 max-w-[24rem] text-sm text-fg-muted">{body}</div>}
      {action !== undefined && action !== null && <div className="mt-4 flex flex-wrap items-center justify-center gap-2">{action}</div>}
    </div>
  );
}
