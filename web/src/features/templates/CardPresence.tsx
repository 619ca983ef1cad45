// A card's place in the list: its way in and out as plain CSS animations, drawn once it comes near
// the window. The list may hold hundreds of templates, and a keystroke in the search must neither
// wait on hundreds of animated components nor unmount and mount whole cards: the list hides and
// shows the places (registered with it) whose match changed, and no card renders for it.
import { memo, useCallback, useLayoutEffect, useRef, useState, type AnimationEvent } from "react";
import { leavingProps } from "@/app/ui/overlay";
import { TemplateItem, type TemplateItemProps } from "./TemplateItem";
import { useNearOnce, type WatchNear } from "@/app/ui";

export interface CardPresenceProps extends Omit<TemplateItemProps, "drawn"> {
  /**
   * Tells the list the element it hides while the search leaves the card out, and how to draw the
   * card at once when the search brings it among the first shown (null when it goes).
   */
  registerPlace: (id: string, place: CardPlace | null) => void;
  /** How the card comes in; this, the delay and `nearByPlace` are read when it mounts. */
  entrance: CardEntrance;
  /** Delay of a staggered rise, in ms. */
  delayMs: number;
  /** A deleted template's card, shrinking away; `onLeft` is called with its id when it has gone. */
  leaving: boolean;
  onLeft: (id: string) => void;
  /**
   * Whether the card is among the first shown when it mounts, always near the visible part of the
   * list; later, the list draws the cards it brings among the first through their place's `draw`.
   */
  nearByPlace: boolean;
  watchNear: WatchNear;
}

/**
 * "staggered": one of the list's first display, rising after `delayMs` if the window shows it;
 * "rise": rising at once (a card added later); "rest": already in place (the rest of a long list,
 * mounted below the first window).
 */
export type CardEntrance = "staggered" | "rise" | "rest";

export interface CardPlace {
  element: HTMLElement;
  /** Draws the card before the page is next painted, if it is not drawn yet. */
  draw: () => void;
}

const readAtMount: ReadonlySet<keyof CardPresenceProps> = new Set(["entrance", "delayMs", "nearByPlace"]);

/** Props alike but for those read only when the card mounts. */
function sameCard(before: CardPresenceProps, after: CardPresenceProps): boolean {
  const keys = Object.keys(after) as (keyof CardPresenceProps)[];
  if (keys.length !== Object.keys(before).length) return false;
  return keys.every((key) => readAtMount.has(key) || Object.is(before[key], after[key]));
}

/** Whether `element` lies wholly outside the window. */
function outOfSight(element: Element): boolean {
  const box = element.getBoundingClientRect();
  return box.top >= document.documentElement.clientHeight || box.bottom <= 0;
}

export const CardPresence = memo(function CardPresence({ registerPlace, entrance: way, delayMs, leaving, onLeft, nearByPlace, watchNear, ...card }: CardPresenceProps) {
  // The way in is the one the card mounted with: the list's next renders (its first display over)
  // would otherwise take the delay from a card still rising and jump it to its end. Shown in the
  // other layout, the card rises again at once.
  const [entrance, setEntrance] = useState(() => ({ layout: card.layout, rise: way !== "rest", delayMs: way === "staggered" ? delayMs : 0 }));
  if (entrance.layout !== card.layout) setEntrance({ layout: card.layout, rise: true, delayMs: 0 });
  const box = useRef<HTMLDivElement | null>(null);
  // A card of the first display that the window does not show is in place from the start, before
  // the page is painted: its rise would run out of sight, and dozens of them running while the rest
  // of the list is built slow it down. Its way in as it mounted decides, as for the state above.
  useLayoutEffect(() => {
    if (way === "staggered" && box.current && outOfSight(box.current)) setEntrance((now) => ({ ...now, rise: false, delayMs: 0 }));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- read once, when the card mounts
  }, []);
  // Once near, a card stays drawn: scrolling back, or a search showing it again, shows it as it was.
  // Where the browser cannot tell, every card is near from the start and drawn once.
  const [near, draw] = useNearOnce(box, nearByPlace, watchNear);
  const id = card.template.id;
  const ended = (event: AnimationEvent<HTMLDivElement>) => {
    if (leaving && event.target === event.currentTarget) onLeft(id);
  };
  const grid = card.layout === "grid";
  const place = useCallback((element: HTMLElement | null) => registerPlace(id, element ? { element, draw } : null), [registerPlace, id, draw]);
  const listPlace = useCallback(
    (element: HTMLDivElement | null) => {
      box.current = element;
      place(element);
    },
    [place],
  );
  const presence = (
    <div
      ref={grid ? box : listPlace}
      role={grid ? undefined : "listitem"}
      className={leaving ? "tq-card tq-card-leave" : entrance.rise ? "tq-card tq-card-rise" : "tq-card"}
      style={!leaving && entrance.rise && entrance.delayMs > 0 ? { animationDelay: `${entrance.delayMs}ms` } : undefined}
      onAnimationEnd={ended}
      data-leaving={leaving ? "" : undefined}
      {...leavingProps(leaving)}
    >
      <TemplateItem {...card} drawn={near} />
    </div>
  );
  // A grid's cell is the list item: hiding it leaves no empty cell behind.
  return grid ? (
    <div ref={place} role="listitem" className="min-w-0">
      {presence}
    </div>
  ) : (
    presence
  );
}, sameCard);
