// A card's way in and out of the list, as plain CSS animations: the list may hold hundreds of
// templates, and a keystroke in the search must not wait on hundreds of animated components.
import type { AnimationEvent, ReactNode } from "react";
import { leavingProps } from "@/app/ui/overlay";

export interface CardPresenceProps {
  /** Delay of the rise, in ms: only the list's first display staggers its cards. */
  delayMs: number;
  /** A deleted template's card, shrinking away; `onLeft` is called when it has gone. */
  leaving: boolean;
  onLeft: () => void;
  role?: "listitem";
  children: ReactNode;
}

export function CardPresence({ delayMs, leaving, onLeft, role, children }: CardPresenceProps) {
  const ended = (event: AnimationEvent<HTMLDivElement>) => {
    if (leaving && event.target === event.currentTarget) onLeft();
  };
  return (
    <div
      role={role}
      className={leaving ? "tq-card tq-card-leave" : "tq-card tq-card-rise"}
      style={!leaving && delayMs > 0 ? { animationDelay: `${delayMs}ms` } : undefined}
      onAnimationEnd={ended}
      data-leaving={leaving ? "" : undefined}
      {...leavingProps(leaving)}
    >
      {children}
    </div>
  );
}
