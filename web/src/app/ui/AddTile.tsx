import { Plus } from "lucide-react";
import type { ReactNode } from "react";
import { focusRingClass, joinClasses, transitionClass } from "../theme";
import { renderIcon, type IconSource } from "./icon";
import { TruncatedText } from "./TruncatedText";

export interface AddTileProps {
  label: ReactNode;
  hint?: ReactNode;
  icon?: IconSource;
  onClick?: () => void;
  layout?: "grid" | "list";
}

/** A dashed tile that adds something new to a grid or a list. */
export function AddTile({ label, hint, icon = Plus, onClick, layout = "grid" }: AddTileProps) {
  const grid = layout === "grid";
  return (
    <button
      type="button"
      onClick={onClick}
      className={joinClasses(
        "group flex w-full min-w-0 items-center rounded-lg border border-dashed border-border-strong text-fg-muted hover:border-accent hover:bg-accent/5 hover:text-accent",
        grid ? "h-full min-h-28 flex-col justify-center gap-2 p-4 text-center" : "gap-3 px-3 py-2.5 text-start",
        transitionClass,
        focusRingClass,
      )}
    >
      <span className={joinClasses("flex shrink-0 items-center justify-center rounded-md bg-surface-2 group-hover:bg-accent/12", grid ? "size-9" : "size-7")}>
        {renderIcon(icon, grid ? "size-5" : "size-4")}
      </span>
      <span className="flex min-w-0 flex-col">
        <span className="text-sm font-medium">{label}</span>
        {hint !== undefined && hint !== null && <span className="text-xs text-fg-subtle">{hint}</span>}
      </span>
    </button>
  );
}

export interface AddFieldTileProps {
  label: ReactNode;
  typeIcon?: IconSource;
  onAdd: () => void;
  description?: ReactNode;
}

/** One field to add: a compact raised tile that the palette also lets the user drag. */
export function AddFieldTile({ label, typeIcon, onAdd, description }: AddFieldTileProps) {
  return (
    <button
      type="button"
      onClick={onAdd}
      className={joinClasses(
        "group flex w-full min-w-0 cursor-grab items-center gap-2 rounded-md border border-border bg-raised px-2 py-1.5 text-start shadow-sm hover:border-border-strong active:cursor-grabbing",
        transitionClass,
        focusRingClass,
      )}
    >
      <span aria-hidden="true" className="flex size-6 shrink-0 items-center justify-center rounded-sm bg-accent/12 text-accent">
        {renderIcon(typeIcon, "size-3.5")}
      </span>
      <span className="flex min-w-0 flex-1 flex-col">
        {typeof label === "string" ? (
          <TruncatedText text={label} lines={2} className="text-sm leading-snug font-medium text-fg" />
        ) : (
          <span className="truncate text-sm font-medium text-fg">{label}</span>
        )}
        {description !== undefined && description !== null && <span className="truncate text-xs text-fg-muted">{description}</span>}
      </span>
      <Plus aria-hidden="true" className="size-4 shrink-0 text-fg-subtle opacity-0 group-hover:opacity-100 group-focus-visible:opacity-100" />
    </button>
  );
}
