import type { ReactNode } from "react";
import { joinClasses } from "../theme";
import { toneTextClass, type Tone } from "./tones";

export interface KeyValueItem {
  id: string;
  label: ReactNode;
  value: ReactNode;
  dir?: "ltr" | "rtl" | "auto";
  mono?: boolean;
  tone?: Tone;
  action?: ReactNode;
}

export interface KeyValueListProps {
  items: readonly KeyValueItem[];
  layout?: "rows" | "grid";
  /** rem; the label column of the rows layout. */
  labelWidth?: number;
  dense?: boolean;
  className?: string;
}

const valueClass = (item: KeyValueItem) =>
  joinClasses("min-w-0 break-words text-fg", item.mono && "font-mono tabular-nums", item.tone && item.tone !== "neutral" && toneTextClass[item.tone]);

/** Labelled values: rows with a fixed label column, or a grid of label-over-value cells. */
export function KeyValueList({ items, layout = "rows", labelWidth = 11, dense = false, className }: KeyValueListProps) {
  if (layout === "grid") {
    return (
      <dl className={joinClasses("grid gap-x-4 text-sm", dense ? "gap-y-2" : "gap-y-3", className)} style={{ gridTemplateColumns: "repeat(auto-fill, minmax(12rem, 1fr))" }}>
        {items.map((item) => (
          <div key={item.id} className="flex min-w-0 flex-col gap-0.5">
            <dt className="truncate text-xs text-fg-muted">{item.label}</dt>
            <dd className="m-0 flex min-w-0 items-start gap-2">
              <span dir={item.dir} className={joinClasses("flex-1", valueClass(item))}>
                {item.value}
              </span>
              {item.action}
            </dd>
          </div>
        ))}
      </dl>
    );
  }
  return (
    <dl className={joinClasses("flex flex-col text-sm", className)}>
      {items.map((item) => (
        <div key={item.id} className={joinClasses("flex min-w-0 items-start gap-3 border-b border-border last:border-b-0", dense ? "py-1" : "py-2")}>
          <dt className="shrink-0 text-fg-muted" style={{ width: `${labelWidth}rem` }}>
            {item.label}
          </dt>
          <dd dir={item.dir} className={joinClasses("m-0 flex-1", valueClass(item))}>
            {item.value}
          </dd>
          {item.action !== undefined && item.action !== null && <div className="shrink-0">{item.action}</div>}
        </div>
      ))}
    </dl>
  );
}
