import { useRef } from "react";
import { useNearOnce, type WatchNear } from "@/app/ui";
import { BatchCard, type BatchCardProps } from "@/features/batch";

/**
 * The history's first cards that a window shows at once, at the widest layouts: these have their
 * tooltips from the start, the others as they near the window.
 */
export const CARDS_SHOWN_AT_ONCE = 16;

export interface ListedBatchCardProps extends Omit<BatchCardProps, "tooltips" | "cardRef"> {
  /** Near the window from the start (one of the first cards shown). */
  nearAtOnce: boolean;
  watchNear: WatchNear;
}

/**
 * A batch card of the history's list. A card far from the window is built without the tooltips
 * only the pointer shows, and gains them once it comes within a screenful of it: sixty cards are
 * then shown sooner, and a card is never pointed at before it has them. Where the browser cannot
 * tell, every card has them from the start.
 */
export function ListedBatchCard({ nearAtOnce, watchNear, ...card }: ListedBatchCardProps) {
  const element = useRef<HTMLButtonElement | null>(null);
  const [near] = useNearOnce(element, nearAtOnce, watchNear);
  return <BatchCard {...card} tooltips={near} cardRef={element} />;
}
