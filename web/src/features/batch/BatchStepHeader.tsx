/**
 * Each batch step names itself with its own page header (its title and actions), which the screen
 * shows above the stepper, outside the step's slide, like every other screen's header.
 */
import { createContext, useContext, type ReactNode } from "react";
import { createPortal } from "react-dom";

/** Where the screen shows the current step's header; none draws it in place. */
export const BatchHeaderSlot = createContext<HTMLElement | null>(null);

export function BatchStepHeader({ children }: { children: ReactNode }) {
  const slot = useContext(BatchHeaderSlot);
  return slot ? createPortal(children, slot) : <>{children}</>;
}
