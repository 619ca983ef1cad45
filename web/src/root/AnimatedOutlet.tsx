import { motion, useReducedMotionConfig } from "framer-motion";
import { Suspense, useEffect, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useMatches, useNavigationType, useOutlet } from "react-router-dom";
import { textDirection } from "../app/i18n/languages";
import { motionTransition, useMotionTokens } from "../app/theme";
import { advanceTrack, enterOffset, startTrack, type HistoryTrack, type SlideDirection } from "./historyTrack";
import { viewKeyFor, type ViewKey } from "../app/shell/navigation";
import { useLatest } from "../app/ui/useLatest";
import { whenFadeEnds } from "./fadeEnd";
import { ScreenErrorBoundary } from "./ScreenErrorBoundary";
import type { ScreenHandle } from "./screenHandle";

interface Moves {
  track: HistoryTrack;
  locationKey: string;
  direction: SlideDirection;
}

/**
 * The current screen, entering from the side the user moved towards. Moving between addresses of
 * one screen does not animate; a leaving screen keeps showing what it showed until it is gone.
 *
 * The leave and the entrance are sequenced here rather than by a presence component: with moves
 * quicker than a leave (a click landing while the last screen still fades, the router's updates
 * arriving in transitions), a waiting presence could lose track of its screens and keep the wrong
 * one for good. Here one screen is mounted at a time; when the address names another, it fades
 * out, and then the newest address's screen mounts. If the leave never reports its end, the swap
 * happens anyway once it should long be over.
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
  // The first screen is shown as it is; later ones enter.
  const [mounted, setMounted] = useState<{ key: ViewKey; enters: boolean }>({ key: viewKey, enters: false });
  const leaving = mounted.key !== viewKey;
  // What the refs below hold is written only once a render is committed: the router renders its
  // moves in transitions, and a render that is thrown away (a newer move overtook it) must not
  // decide which screen is mounted or what a leaving screen shows.
  const latestKey = useRef(viewKey);
  const leaveDone = useRef(false);
  const leavingNow = useRef(leaving);
  const mountedNow = useRef(mounted.key);
  const shownOutlet = useRef(outlet);
  const shownPath = useRef(location.pathname);
  useLayoutEffect(() => {
    latestKey.current = viewKey;
    leavingNow.current = leaving;
    mountedNow.current = mounted.key;
    if (leaving) return;
    shownOutlet.current = outlet;
    shownPath.current = location.pathname;
  });
  // While its screen leaves, the mounted view goes on showing its own route's screen.
  const outletShown = leaving ? shownOutlet.current : outlet;
  const pathShown = leaving ? shownPath.current : location.pathname;

  // The coming screen hears of its entrance as the leave starts (and again if the address changes during it).
  const handle = useMatches().at(-1)?.handle as ScreenHandle | undefined;
  const entering = useLatest(() => handle?.entering?.(location));
  useEffect(() => {
    if (leaving) entering.current();
  }, [leaving, viewKey, entering]);

  const swap = useLatest(() => {
    if (latestKey.current !== mounted.key) setMounted({ key: latestKey.current, enters: true });
  });
  // Every address the leave reaches is checked again: once the leave is over the newest one's
  // screen mounts at once, and until then a backstop swaps if the leave never reports its end.
  // The fade's own length ends the leave as soon as it has run, before the frame that reports it.
  const view = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    if (!leaving) {
      leaveDone.current = false;
      return;
    }
    if (leaveDone.current) {
      swap.current();
      return;
    }
    const timer = window.setTimeout(() => swap.current(), LEAVE_LIMIT_MS);
    const stopWaiting = whenFadeEnds(view.current, () => {
      leaveDone.current = true;
      swap.current();
    });
    return () => {
      window.clearTimeout(timer);
      stopWaiting();
    };
  }, [leaving, viewKey, swap]);

  const rtl = textDirection(i18n.language) === "rtl";
  // Reduced motion (the user's setting or the system's) zeroes the durations: nothing slides then.
  const still = reduced || tokens.slow === 0;
  const offset = still ? 0 : enterOffset(moves.current.direction, rtl);
  const ownKey = mounted.key;
  return (
    <motion.div
      ref={view}
      key={mounted.key}
      data-view={mounted.key}
      className="h-full"
      initial={mounted.enters ? { opacity: 0, x: offset } : false}
      animate={
        leaving
          ? { opacity: 0, transition: motionTransition("fast", "standard", tokens) }
          : { opacity: 1, x: 0, transition: motionTransition("slow", "emphasized", tokens) }
      }
      onAnimationComplete={(done) => {
        // Only the leave's end (its target is opacity 0) lets the next screen in. The end of a
        // leave already over (the fade's length swapped the screens) comes from a screen gone: it
        // must not let the next leave end at once.
        if (typeof done !== "object" || done === null || !("opacity" in done) || done.opacity !== 0) return;
        if (!leavingNow.current || mountedNow.current !== ownKey) return;
        leaveDone.current = true;
        swap.current();
      }}
    >
      {/* A screen that suspends while it mounts holds back only itself: without a boundary of its
          own the whole page's update waits, and the frame keeps the last screen for as long. */}
      <Suspense fallback={null}>
        <ScreenErrorBoundary resetKey={pathShown}>{outletShown}</ScreenErrorBoundary>
      </Suspense>
    </motion.div>
  );
}

// Far beyond any leave's length: the swap's backstop when a leave never reports its end.
const LEAVE_LIMIT_MS = 1500;
