import type { TourPlacement } from "@/app/tour";

export interface TourStop {
  id: "templates" | "new" | "single" | "batch" | "history" | "settings" | "help";
  placement: TourPlacement;
  /** The page the stop shows on; null: any page. */
  page: string | null;
}

/** The tour's stops, in order; texts are `tour.steps.<id>.title` and `.body`. */
export const tourSteps: readonly TourStop[] = [
  { id: "templates", placement: "end", page: "/" },
  { id: "new", placement: "bottom", page: "/" },
  { id: "single", placement: "end", page: null },
  { id: "batch", placement: "end", page: null },
  { id: "history", placement: "end", page: null },
  { id: "settings", placement: "end", page: null },
  { id: "help", placement: "end", page: null },
];

/** The selector of the element whose `data-tour` equals `id`. */
export const tourAnchor = (id: string): string => `[data-tour="${id}"]`;

/** A bubble whose anchor has not settled by then shows anyway, centred. */
export const TOUR_ANCHOR_WAIT_MS = 1500;
/** A stop or hint whose page the user has not come to within this time ends. */
export const COACH_GIVE_UP_MS = 4000;
