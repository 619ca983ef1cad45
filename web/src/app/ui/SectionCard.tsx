import { useId, type ReactNode } from "react";
import { joinClasses } from "../theme";

export interface SectionCardProps {
  title?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
  padded?: boolean;
  /** Fills the height it is given and scrolls its body. */
  scroll?: boolean;
  className?: string;
}

const has = (node: ReactNode) => node !== undefined && node !== null && node !== false;

/** A bordered section named by its title, with its actions at the end of the header row. */
export function SectionCard({ title, actions, children, padded = true, scroll = false, className }: SectionCardProps) {
  const titleId = useId();
  const withHeader = has(title) || has(actions);
  return (
    <section
      aria-labelledby={has(title) ? titleId : undefined}
      className={joinClasses("flex min-w-0 flex-col rounded-lg border border-border bg-surface", scroll && "h-full min-h-0", className)}
    >
      {withHeader && (
        <div className="flex min-h-9 shrink-0 items-center gap-2 border-b border-border ps-3 pe-2">
          <h2 id={titleId} className="ny-kicker min-w-0 flex-1 truncate text-2xs font-semibold text-fg-muted">
            {title}
          </h2>
          {has(actions) && <div className="flex shrink-0 items-center gap-1">{actions}</div>}
        </div>
      )}
      <div className={joinClasses("min-w-0", padded && "p-3", scroll && "min-h-0 flex-1 overflow-auto")}>{children}</div>
    </section>
  );
}
