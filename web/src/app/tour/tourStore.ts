/**
 * The page-wide onboarding state that other screens report to: the running tour stop, the
 * first-cheque guide's current show-me hint, whether the wizard holds a picture, and a counter that
 * makes the guide re-read its facts. Lives only while the page is open: a running tour does not
 * resume after a restart.
 */
import { create } from "zustand";
import { updateOnboardingFlags } from "./onboardingFlags";

/** A show-me hint of the first-cheque guide; `id` and `leadDone` are given when it is shown. */
export interface ShowMeHintRequest {
  step: string;
  /** The step whose texts the bubble shows. */
  copy: string;
  /** The page to open; may carry a query. */
  path: string;
  /** Selectors; the first present element is the hint's anchor. */
  anchors: readonly string[];
  placement: TourPlacement;
  /** Shown first while the own anchor is missing (the wizard's step bar). */
  lead?: { copy: string; anchors: readonly string[]; placement: TourPlacement };
  focus?: { templateId: string; fieldId: string };
  /** Scrolled into view once, as soon as it is in the page. */
  reveal?: string;
}

export interface ShowMeHint extends ShowMeHintRequest {
  id: number;
  leadDone: boolean;
}

export type TourPlacement = "top" | "bottom" | "left" | "right" | "start" | "end";

export interface TourState {
  /** The stop shown, counting from 1; null when no tour runs. */
  tourStep: number | null;
  hint: ShowMeHint | null;
  /** The user asked for the guide from the help menu. */
  guideRequested: boolean;
  /** The new-template wizard holds a cheque picture. */
  wizardPicture: boolean;
  /** Grows when the guide must re-read its facts. */
  factsVersion: number;
  startTour(): void;
  setTourStep(step: number): void;
  /** Only while a tour runs: ends it and stores that the tour was done. */
  endTour(): void;
  showHint(hint: ShowMeHintRequest): void;
  ackLead(id: number): void;
  clearHint(id?: number): void;
  setGuideRequested(requested: boolean): void;
  setWizardPicture(holds: boolean): void;
  refreshFacts(): void;
}

let hintCounter = 0;

export const tourStore = create<TourState>()((set, get) => ({
  tourStep: null,
  hint: null,
  guideRequested: false,
  wizardPicture: false,
  factsVersion: 0,
  startTour: () => set({ tourStep: 1, hint: null }),
  setTourStep: (step) => set({ tourStep: step }),
  endTour: () => {
    if (get().tourStep === null) return;
    set({ tourStep: null });
    updateOnboardingFlags({ tourDone: true });
  },
  showHint: (hint) => set({ hint: { ...hint, id: ++hintCounter, leadDone: false } }),
  ackLead: (id) => {
    const { hint } = get();
    if (hint && hint.id === id) set({ hint: { ...hint, leadDone: true } });
  },
  clearHint: (id) => {
    const { hint } = get();
    if (hint && (id === undefined || hint.id === id)) set({ hint: null });
  },
  setGuideRequested: (requested) => set({ guideRequested: requested }),
  setWizardPicture: (holds) => {
    if (get().wizardPicture !== holds) set({ wizardPicture: holds });
  },
  refreshFacts: () => set((state) => ({ factsVersion: state.factsVersion + 1 })),
}));

/** Tells the guide that what it counts may have changed (a template was saved). */
export function refreshTourFacts(): void {
  tourStore.getState().refreshFacts();
}

/** The wizard reports whether it holds a cheque picture (and false when it closes). */
export function setTourWizardPicture(holds: boolean): void {
  tourStore.getState().setWizardPicture(holds);
}
