// A card's place in the list: its way in and out as plain CSS animations, hidden while the search
// leaves it out, drawn once it comes near the window. The list may hold hundreds of templates, and
// a keystroke in the search must neither wait on hundreds of animated components nor unmount and
// mount whole cards: it only hides and shows the ones whose match changed.
import { memo, useEffect, useRef, useState, type AnimationEvent } from "react";
import { leavingProps } from "@/app/ui/overlay";
import { TemplateItem, type TemplateItemProps } from "./TemplateItem";
import type { WatchNear } from "./useNearWindow";

export interface CardPresenceProps extends Omit<TemplateItemProps, "drawn"> {
  /** Left out by the search: kept mounted, out of sight, of the Tab order and of screen readers. */
  hidden: boolean;
  /** Delay of the rise, in ms: only the list's first display staggers its cards. */
  delayMs: number;
  /** A deleted template's card, shrinking away; `onLeft` is called with its id when it has gone. */
  leaving: boolean;
  onLeft: (id: string) => void;
  /** Whether the card is among the first shown, always near the visible part of the list. */
  nearByPlace: boolean;
  watchNear: WatchNear;
}

export const CardPresence = memo(function CardPresence({ hidden, delayMs, leaving, onLeft, nearByPlace, watchNear, ...card }: CardPresenceProps) {
  const box = useRef<HTMLDivElement>(null);
  // Once near, a card stays drawn: scrolling back, or a search showing it again, shows it as it was.
  // Where the browser cannot tell, every card is near from the start and drawn once.
  const [near, setNear] = useState(() => nearByPlace || typeof IntersectionObserver === "undefined");
  if (nearByPlace && !near) setNear(true);
  useEffect(() => {
    if (near || !box.current) return;
    return watchNear(box.current, () => setNear(true));
  }, [near, watchNear]);
  const id = card.template.id;
  const ended = (event: AnimationEvent<HTMLDivElement>) => {
    if (leaving && event.target === event.currentTarget) onLeft(id);
  };
  const grid = card.layout === "grid";
  const presence = (
    <div
      ref={box}
      role={grid ? undefined : "listitem"}
      hidden={grid ? undefined : hidden}
      className={leaving ? "tq-card tq-card-leave" : "tq-card tq-card-rise"}
      style={!leaving && delayMs > 0 ? { animationDelay: `${delayMs}ms` } : undefined}
      onAnimationEnd={ended}
      data-leaving={leaving ? "" : undefined}
      {...leavingProps(leaving)}
    >
      <TemplateItem {...card} drawn={near} />
    </div>
  );
  // A grid's cell is the list item: hiding it leaves no empty cell behind.
  return grid ? (
    <div role="listitem" className="min-w-0" hidden={hidden}>
      {presence}
    </div>
  ) : (
    presence
  );
});
