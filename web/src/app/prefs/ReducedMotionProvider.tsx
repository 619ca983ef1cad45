import { MotionConfig } from "framer-motion";
import type { ReactNode } from "react";
import { uiSettingsStore } from "./store";

/** Motion follows the user's setting when it asks for less, else the system's preference. */
export function ReducedMotionProvider({ children }: { children: ReactNode }) {
  const reduceMotion = uiSettingsStore((state) => state.reduceMotion);
  return <MotionConfig reducedMotion={reduceMotion ? "always" : "user"}>{children}</MotionConfig>;
}
