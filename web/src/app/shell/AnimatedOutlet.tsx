import { AnimatePresence, motion, useReducedMotionConfig } from "framer-motion";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigationType, useOutlet } from "react-router-dom";
import { textDirection } from "../i18n/languages";
import { motionTransition, useMotionTokens } from "../theme";
import { advanceTrack, enterOffset, startTrack, type HistoryTrack, type SlideDirection } from "./historyTrack";
import { viewKeyFor } from "./navigation";
import { ScreenErrorBoundary } from "./ScreenErrorBoundary";

interface Moves {
  track: HistoryTrack;
  locationKey: string;
  direction: SlideDirection;
}

/**
 * The current screen, entering from the side the user moved towards. Moving between addresses of
 * one screen does not animate; a leaving screen keeps showing what it showed until it is gone.
 */
export function AnimatedOutlet() {
  const location = useLocation();
  const action = useNavigationType();
  const outlet = useOutlet();
  const { i18n } = useTranslation();
  const tokens = useMotionTokens();
  const reduced = useReducedMotionConfig() ?? false;

  const moves = useRef<Moves | null>(null);
  if (moves.current === null) moves.current = { track: startTrack(location.key), locationKey: location.key, direction: "forward" };
  else if (moves.current.locationKey !== location.key) {
    const next = advanceTrack(moves.current.track, location.key, action);
    moves.current = { track: next.track, locationKey: location.key, direction: next.direction };
  }

  const viewKey = viewKeyFor(location.pathname);

  const rtl = textDirection(i18n.language) === "rtl";
  // Reduced motion (the user's setting or the system's) zeroes the durations: nothing slides then.
  const still = reduced || tokens.slow === 0;
  const offset = still ? 0 : enterOffset(moves.current.direction, rtl);
  return (
    <AnimatePresence mode="wait" initial={false}>
      <motion.div
        key={viewKey}
        data-view={viewKey}
        className="h-full"
        initial={{ opacity: 0, x: offset }}
        animate={{ opacity: 1, x: 0, transition: motionTransition("slow", "emphasized", tokens) }}
        exit={{ opacity: 0, transition: motionTransition("fast", "standard", tokens) }}
      >
        {/* The outlet element is captured here: while this view leaves, the presence keeps this
            element, so it goes on showing its own route's screen, not the next one. */}
        <ScreenErrorBoundary resetKey={location.pathname}>{outlet}</ScreenErrorBoundary>
      </motion.div>
    </AnimatePresence>
  );
}
