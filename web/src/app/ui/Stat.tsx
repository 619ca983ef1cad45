import type { ReactNode } from "react";
import { joinClasses } from "../theme";
import { toneTextClass, type Tone } from "./tones";

export interface StatProps {
  label: ReactNode;
  value: ReactNode;
  hint?: ReactNode;
  tone?: Tone;
  className?: string;
}

/** One figure with its label: the value in large tabular monospace, read left to right. */
export function Stat({ label, value, hint, tone, className }: StatProps) {
  return (
    <div className={joinClasses("flex min-w-0 flex-col gap-0.5", className)}>
      <div className="ny-kicker truncate text-2xs font-semibold text-fg-subtle">{label}</div>
      {/* Figures keep their order in an Arabic page; the line still sits on the page's start side. */}
      <div
        dir="ltr"
        className={joinClasses(
          "truncate font-mono text-2xl font-medium tabular-nums rtl:text-right [&_small]:text-sm [&_small]:font-normal [&_small]:text-fg-muted",
          tone && tone !== "neutral" ? toneTextClass[tone] : "text-fg",
        )}
      >
        {value}
      </div>
      {hint !== undefined && hint !== null && <div className="text-xs text-fg-muted">{hint}</div>}
    </div>
  );
}
