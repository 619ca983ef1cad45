import type { ReactNode } from "react";
import { joinClasses } from "../theme";
import { CUT_ROOM } from "./TruncatedText";

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
  leading?: ReactNode;
}

const has = (node: ReactNode) => node !== undefined && node !== null && node !== false;

/** A screen's heading: its h1 with an optional subtitle, and the screen's actions at the end. */
export function PageHeader({ title, subtitle, actions, leading }: PageHeaderProps) {
  return (
    <header className="flex min-w-0 flex-wrap items-center gap-x-4 gap-y-2">
      {has(leading) && <div className="flex shrink-0 items-center">{leading}</div>}
      <div className="min-w-0 flex-1">
        {/* The Latin face is narrowed; the Arabic face has no narrow widths to give. */}
        <h1 className={joinClasses("truncate text-2xl font-semibold text-fg [font-stretch:88%] [:root[lang=ar]_&]:[font-stretch:normal]", CUT_ROOM)}>{title}</h1>
        {has(subtitle) && <p className="mt-0.5 text-sm text-fg-subtle">{subtitle}</p>}
      </div>
      {has(actions) && <div className="ms-auto flex flex-wrap items-center justify-end gap-2">{actions}</div>}
    </header>
  );
}
