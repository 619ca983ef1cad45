// A card's way in and out of the list, as plain CSS animations: the list may hold hundreds of
// templates, and a keystroke in the search must not wait on hundreds of animated components.
import { useEffect, useRef, useState, type AnimationEvent, type ReactNode } from "react";
import { leavingProps } from "@/app/ui/overlay";
import type { WatchNear } from "./useNearWindow";

export interface CardPresenceProps {
  /** Delay of the rise, in ms: only the list's first display staggers its cards. */
  delayMs: number;
  /** A deleted template's card, shrinking away; `onLeft` is called when it has gone. */
  leaving: boolean;
  onLeft: () => void;
  role?: "listitem";
  /** Whether the card's place is among the list's first, always near the visible part of the list. */
  nearByPlace: boolean;
  watchNear: WatchNear;
  /** The card, told whether it has come near the visible part of the list yet. */
  children: (near: boolean) => ReactNode;
}

export function CardPresence({ delayMs, leaving, onLeft, role, nearByPlace, watchNear, children }: CardPresenceProps) {
  const box = useRef<HTMLDivElement>(null);
  // Once near, a card stays drawn: scrolling back shows it as it was.
  // Where the browser cannot tell, every card is near from the start and drawn once.
  const [seen, setSeen] = useState(() => nearByPlace || typeof IntersectionObserver === "undefined");
  const near = seen || nearByPlace;
  useEffect(() => {
    if (near || !box.current) return;
    return watchNear(box.current, () => setSeen(true));
  }, [near, watchNear]);
  const ended = (event: AnimationEvent<HTMLDivElement>) => {
    if (leaving && event.target === event.currentTarget) onLeft();
  };
  return (
    <div
      ref={box}
      role={role}
      className={leaving ? "tq-card tq-card-leave" : "tq-card tq-card-rise"}
      style={!leaving && delayMs > 0 ? { animationDelay: `${delayMs}ms` } : undefined}
      onAnimationEnd={ended}
      data-leaving={leaving ? "" : undefined}
      {...leavingProps(leaving)}
    >
      {children(near)}
    </div>
  );
}
