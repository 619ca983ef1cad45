/**
 * The moment a leaving screen's fade ends. When the fade runs as a browser animation, its end is
 * reported only with the frame after it, and on a loaded machine frames come tens of milliseconds
 * apart: the next screen would wait that long past the fade for nothing.
 */

/** How many frames the fade may take to start: the animation library starts it a frame late at times. */
const START_FRAMES = 4;

const fadesOut = (animation: Animation): boolean => {
  const effect = animation.effect as Partial<KeyframeEffect> | null;
  if (typeof effect?.getKeyframes !== "function") return false;
  const last = effect.getKeyframes().at(-1);
  return last !== undefined && "opacity" in last && Number(last.opacity) === 0;
};

/**
 * Calls `done` once, when the fade to opacity 0 running on `element` itself has run its length
 * (not sooner, whatever the frames). Without such a fade within a few frames, or when it is changed
 * or cancelled, nothing is called: the fade's own report then decides. Answers how to stop waiting.
 */
export function whenFadeEnds(element: Element | null, done: () => void): () => void {
  let stopped = false;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const time = (fade: Animation) => {
    if (stopped || fade.playState !== "running" || fade.playbackRate !== 1) return;
    const timing = fade.effect?.getComputedTiming();
    const end = Number(timing?.endTime);
    const now = Number(timing?.localTime);
    if (!Number.isFinite(end) || !Number.isFinite(now)) return;
    timer = setTimeout(() => {
      // A fade turned back (the address named this screen again) or replaced is not over.
      if (stopped || fade.playbackRate !== 1 || (fade.playState !== "running" && fade.playState !== "finished")) return;
      stopped = true;
      done();
    }, Math.max(0, end - now));
  };

  const look = (framesLeft: number) => {
    if (stopped || element === null || typeof element.getAnimations !== "function") return;
    const fade = element.getAnimations().find(fadesOut);
    if (fade) {
      fade.ready.then(
        () => time(fade),
        () => undefined,
      );
      return;
    }
    if (framesLeft > 0) frame = requestAnimationFrame(() => look(framesLeft - 1));
  };
  look(START_FRAMES);

  return () => {
    stopped = true;
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}
