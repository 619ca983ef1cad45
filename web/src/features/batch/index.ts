// What other features use of the batch: the card and the detail header of the history.
export { BatchCard, type BatchCardPill, type BatchCardProps, type BatchCardTotal } from "./BatchCard";
export { BatchDetailHeader, isLeftToRightValue, type BatchDetailFact, type BatchDetailHeaderProps } from "./BatchDetailHeader";
