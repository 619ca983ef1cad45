/**
 * The page-wide onboarding state that other screens report to. The first-cheque guide re-reads
 * its facts (templates, printed cheques) whenever `factsVersion` grows.
 */
import { create } from "zustand";

export interface TourState {
  /** Grows when the guide must re-read its facts. */
  factsVersion: number;
  refreshFacts(): void;
}

export const tourStore = create<TourState>()((set) => ({
  factsVersion: 0,
  refreshFacts: () => set((state) => ({ factsVersion: state.factsVersion + 1 })),
}));

/** Tells the guide that what it counts may have changed (a template was saved). */
export function refreshTourFacts(): void {
  tourStore.getState().refreshFacts();
}
