/**
 * Which sections of the field panel are open. One store for the page, shared by every field's
 * panel, so a section the user opened stays open when the next field is selected; the
 * first-cheque guide opens "what" from outside.
 */
import { create } from "zustand";
import type { FieldType } from "@/app/model/template";

export const panelSections = ["what", "position", "style", "advanced"] as const;
export type PanelSection = (typeof panelSections)[number];

export interface FieldPanelSectionsState {
  open: Partial<Record<PanelSection, boolean>>;
  setOpen(section: PanelSection, open: boolean): void;
}

export const fieldPanelSectionsStore = create<FieldPanelSectionsState>()((set) => ({
  open: {},
  setOpen: (section, open) => set((state) => ({ open: { ...state.open, [section]: open } })),
}));

/** Pictures and lines print no text, so they have no text style. */
export function sectionsForType(type: FieldType): PanelSection[] {
  return type === "image" || type === "line" ? ["what", "position", "advanced"] : [...panelSections];
}

/** A section the user never opened or closed: "what" is open, and "position" of a line. */
export function isSectionOpen(open: FieldPanelSectionsState["open"], section: PanelSection, type: FieldType): boolean {
  const stored = open[section];
  if (stored !== undefined) return stored;
  return section === "what" || (section === "position" && type === "line");
}
