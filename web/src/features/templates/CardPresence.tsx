// A card's way in and out of the list. Plain CSS animations rather than an animated component per
// card: the list may hold hundreds of templates.
import { usePresence } from "framer-motion";
import { useEffect, type AnimationEvent, type ReactNode } from "react";
import { leavingProps } from "@/app/ui/overlay";

export interface CardPresenceProps {
  /** Delay of the rise, in ms: only the list's first display staggers its cards. */
  delayMs: number;
  /** With motion reduced nothing animates, so a leaving card goes at once. */
  reduced: boolean;
  role?: "listitem";
  children: ReactNode;
}

export function CardPresence({ delayMs, reduced, role, children }: CardPresenceProps) {
  const [present, safeToRemove] = usePresence();
  useEffect(() => {
    if (!present && reduced) safeToRemove?.();
  }, [present, reduced, safeToRemove]);
  const ended = (event: AnimationEvent<HTMLDivElement>) => {
    if (!present && event.target === event.currentTarget) safeToRemove?.();
  };
  return (
    <div
      role={role}
      className={present ? "tq-card-rise" : "tq-card-leave"}
      style={present && delayMs > 0 ? { animationDelay: `${delayMs}ms` } : undefined}
      onAnimationEnd={ended}
      data-leaving={present ? undefined : ""}
      {...leavingProps(!present)}
    >
      {children}
    </div>
  );
}
