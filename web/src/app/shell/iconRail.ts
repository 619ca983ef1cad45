import { createContext } from "react";

/** True inside a rail that shows icons only: its entries drop their labels and the brand shrinks to its mark. */
export const IconRailContext = createContext(false);
