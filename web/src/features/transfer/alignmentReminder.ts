import { create } from "zustand";

export interface AlignmentReminderState {
  pending: boolean;
  remind(): void;
  dismiss(): void;
}

/** Whether to remind the user to print the alignment test after an import; lives until the page reloads. */
export const alignmentReminderStore = create<AlignmentReminderState>()((set) => ({
  pending: false,
  remind: () => set({ pending: true }),
  dismiss: () => set({ pending: false }),
}));
