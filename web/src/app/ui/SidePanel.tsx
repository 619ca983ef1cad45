import type { ReactNode } from "react";
import { Drawer, type DrawerWidth } from "./Drawer";
import { useOpenState } from "./overlay";

export interface SidePanelProps {
  mode: "docked" | "drawer";
  title: ReactNode;
  children?: ReactNode;
  side?: "start" | "end";
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  actions?: ReactNode;
  closeLabel?: string;
  /** Width in rem (default 20). */
  width?: number;
}

/** The drawer width class that holds a panel of `rem` width. */
export function drawerWidthFor(rem: number): DrawerWidth {
  if (rem <= 22) return "sm";
  if (rem <= 30) return "md";
  return "lg";
}

/** A side column that is docked beside the content on wide windows and a drawer on narrow ones. */
export function SidePanel({ mode, title, children, side = "end", open, onOpenChange, actions, closeLabel, width = 20 }: SidePanelProps) {
  const [isOpen, setOpen] = useOpenState(open, onOpenChange);
  if (mode === "drawer") {
    return (
      <Drawer open={isOpen} onClose={() => setOpen(false)} title={title} side={side} width={drawerWidthFor(width)} closeLabel={closeLabel}>
        {actions !== undefined && actions !== null && <div className="mb-3 flex flex-wrap items-center justify-end gap-1">{actions}</div>}
        {children}
      </Drawer>
    );
  }
  return (
    <aside
      aria-label={typeof title === "string" ? title : undefined}
      className={joinSide(side)}
      style={{ width: `${width}rem` }}
    >
      <header className="flex min-h-10 shrink-0 items-center gap-2 border-b border-border px-3">
        <h2 className="min-w-0 flex-1 truncate text-sm font-semibold">{title}</h2>
        {actions !== undefined && actions !== null && <div className="flex shrink-0 items-center gap-1">{actions}</div>}
      </header>
      <div className="min-h-0 flex-1 overflow-auto">{children}</div>
    </aside>
  );
}

function joinSide(side: "start" | "end"): string {
  return `flex h-full min-h-0 shrink-0 flex-col bg-surface ${side === "end" ? "border-s" : "border-e"} border-border`;
}
