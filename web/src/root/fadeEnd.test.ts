import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { whenFadeEnds } from "./fadeEnd";

/** A browser animation as far as the wait reads one: its last keyframe, its play state and timing. */
function animation(opacity: string, localTime: number, endTime = 110) {
  return {
    playState: "running" as AnimationPlayState,
    playbackRate: 1,
    ready: Promise.resolve(),
    effect: { getKeyframes: () => [{ opacity: "1" }, { opacity }], getComputedTiming: () => ({ localTime, endTime }) },
  };
}
const element = (animations: ReturnType<typeof animation>[]) => ({ getAnimations: () => animations }) as unknown as Element;

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => setTimeout(() => callback(0), 16) as unknown as number);
  vi.stubGlobal("cancelAnimationFrame", (id: number) => clearTimeout(id));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("whenFadeEnds", () => {
  it("calls once the fade to 0 has run its length, not before, and not for another animation", async () => {
    const done = vi.fn();
    whenFadeEnds(element([animation("0.5", 0, 400), animation("0", 30)]), done);
    await vi.advanceTimersByTimeAsync(79);
    expect(done).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(done).toHaveBeenCalledTimes(1);
  });

  it("calls nothing when stopped, when the fade is turned back or cancelled, or when no fade starts", async () => {
    const stoppedDone = vi.fn();
    whenFadeEnds(element([animation("0", 0)]), stoppedDone)();

    const turned = animation("0", 0);
    const turnedDone = vi.fn();
    whenFadeEnds(element([turned]), turnedDone);
    await vi.advanceTimersByTimeAsync(50);
    turned.playbackRate = -1;

    const cancelled = animation("0", 0);
    const cancelledDone = vi.fn();
    whenFadeEnds(element([cancelled]), cancelledDone);
    await vi.advanceTimersByTimeAsync(50);
    cancelled.playState = "idle";

    const noneDone = vi.fn();
    const none: ReturnType<typeof animation>[] = [];
    whenFadeEnds(element(none), noneDone);
    await vi.advanceTimersByTimeAsync(1_000);
    // A fade that starts after the frames it is looked for in is left to report its own end.
    none.push(animation("0", 0));
    await vi.advanceTimersByTimeAsync(1_000);

    for (const done of [stoppedDone, turnedDone, cancelledDone, noneDone]) expect(done).not.toHaveBeenCalled();
  });

  it("finds a fade that starts a few frames late", async () => {
    const late: ReturnType<typeof animation>[] = [];
    const done = vi.fn();
    whenFadeEnds(element(late), done);
    await vi.advanceTimersByTimeAsync(20);
    late.push(animation("0", 0));
    // Found on the frame at 32 ms, its whole length still to run.
    await vi.advanceTimersByTimeAsync(12 + 109);
    expect(done).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toHaveBeenCalledTimes(1);
  });
});
