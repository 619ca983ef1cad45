import { X } from "lucide-react";
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import { directionOf } from "@/app/theme";
import { IconButton } from "@/app/ui";
import { Portal } from "@/app/ui/overlay";
import { ReleaseNotesText } from "./ReleaseNotesText";
import { VersionChip } from "./VersionChip";

const GAP_PX = 8;

export interface NotesPopoverProps {
  /** The card the pop-over is placed against; a press inside it does not close the pop-over. */
  anchor: RefObject<HTMLElement | null>;
  variant: "rail" | "header";
  label: string;
  closeLabel: string;
  version: string;
  notes: string;
  /** `true` when the focus should go back to the opener (Escape, the close button). */
  onClose: (returnFocus: boolean) => void;
}

/**
 * Where the pop-over goes: below a header card with the end edges together, above a rail card with
 * the start edges together. Offsets from the window's edges, so its own size never matters.
 */
export function notesPopoverPosition(card: DOMRect, variant: "rail" | "header", rtl: boolean, view: { width: number; height: number }): CSSProperties {
  if (variant === "header") {
    return rtl ? { top: card.bottom + GAP_PX, left: card.left } : { top: card.bottom + GAP_PX, right: view.width - card.right };
  }
  const bottom = view.height - card.top + GAP_PX;
  return rtl ? { bottom, right: view.width - card.right } : { bottom, left: card.left };
}

/** The release notes beside their banner, until Escape, a press outside or its close button. */
export function NotesPopover({ anchor, variant, label, closeLabel, version, notes, onClose }: NotesPopoverProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<CSSProperties | null>(null);

  const place = useCallback(() => {
    const card = anchor.current?.getBoundingClientRect();
    if (!card) return;
    const root = document.documentElement;
    setPosition(notesPopoverPosition(card, variant, directionOf() === "rtl", { width: root.clientWidth, height: root.clientHeight }));
  }, [anchor, variant]);

  useLayoutEffect(place, [place]);
  useEffect(() => {
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [place]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      onClose(true);
    };
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target && (panel.current?.contains(target) || anchor.current?.contains(target))) return;
      onClose(false);
    };
    document.addEventListener("keydown", onKey);
    document.addEventListener("pointerdown", onPointer, true);
    return () => {
      document.removeEventListener("keydown", onKey);
      document.removeEventListener("pointerdown", onPointer, true);
    };
  }, [anchor, onClose]);

  // Keyboard users land in the pop-over once it is placed (a hidden element takes no focus).
  const placed = position !== null;
  useEffect(() => {
    if (placed) panel.current?.querySelector<HTMLElement>("[data-notes-close]")?.focus();
  }, [placed]);

  return (
    <Portal>
      <div
        ref={panel}
        role="dialog"
        aria-labelledby={titleId}
        data-update-notes={variant}
        style={{ ...position, visibility: position ? undefined : "hidden" }}
        className="fixed z-60 flex max-h-[18rem] w-[min(18rem,calc(100vw-2rem))] flex-col overflow-hidden rounded-lg border border-border bg-raised shadow-lg"
      >
        <div className="flex shrink-0 items-center gap-2 border-b border-border px-3 py-2">
          <h2 id={titleId} className="min-w-0 truncate text-sm font-medium text-fg">
            {label}
          </h2>
          <VersionChip version={version} />
          <IconButton icon={X} size="sm" label={closeLabel} onClick={() => onClose(true)} className="ms-auto" data-notes-close="" />
        </div>
        <div tabIndex={0} className="min-h-0 overflow-y-auto px-3 py-2 focus-visible:outline-none" data-notes-body="">
          <ReleaseNotesText text={notes} />
        </div>
      </div>
    </Portal>
  );
}
