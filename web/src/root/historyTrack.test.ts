import { describe, expect, it } from "vitest";
import { advanceTrack, enterOffset, startTrack, type NavigationAction } from "./historyTrack";

describe("the history track", () => {
  const walk = (steps: Array<[string, NavigationAction]>) => {
    let track = startTrack("a");
    const directions: string[] = [];
    for (const [key, action] of steps) {
      const next = advanceTrack(track, key, action);
      track = next.track;
      directions.push(next.direction);
    }
    return { track, directions };
  };

  it.each<[string, Array<[string, NavigationAction]>, string[], string[], number]>([
    ["push appends", [["b", "PUSH"], ["c", "PUSH"]], ["forward", "forward"], ["a", "b", "c"], 2],
    ["back then forward", [["b", "PUSH"], ["c", "PUSH"], ["a", "POP"], ["b", "POP"]], ["forward", "forward", "back", "forward"], ["a", "b", "c"], 1],
    ["a push after going back drops the later entries", [["b", "PUSH"], ["c", "PUSH"], ["a", "POP"], ["d", "PUSH"]], ["forward", "forward", "back", "forward"], ["a", "d"], 1],
    ["replace swaps the current key", [["b", "PUSH"], ["x", "REPLACE"]], ["forward", "forward"], ["a", "x"], 1],
    ["an unknown key starts a new track", [["b", "PUSH"], ["zz", "POP"]], ["forward", "back"], ["zz"], 0],
  ])("%s", (_name, steps, directions, keys, index) => {
    const result = walk(steps);
    expect(result.directions).toEqual(directions);
    expect(result.track).toEqual({ keys, index });
  });

  it.each([
    ["forward", false, 12],
    ["back", false, -12],
    ["forward", true, -12],
    ["back", true, 12],
  ] as const)("a %s move (right to left: %s) enters from %i px", (direction, rtl, offset) => {
    expect(enterOffset(direction, rtl)).toBe(offset);
  });
});
