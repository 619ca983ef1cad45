// Keyboard movement shared by the kit's one-tab-stop groups (segmented controls, tabs, toolbars).
import type { Direction } from "../theme";

/**
 * The next index from `from` by `delta` (+1 or −1) that is not disabled, wrapping around; `from`
 * itself when nothing else is enabled. `from` may be −1 (nothing yet): +1 then finds the first.
 */
export function stepEnabled(disabled: readonly boolean[], from: number, delta: 1 | -1): number {
  const count = disabled.length;
  if (count === 0) return -1;
  let index = from;
  for (let tries = 0; tries < count; tries += 1) {
    index = (((index + delta) % count) + count) % count;
    if (!disabled[index]) return index;
  }
  return from;
}

export function firstEnabled(disabled: readonly boolean[]): number {
  return disabled.findIndex((flag) => !flag);
}

export function lastEnabled(disabled: readonly boolean[]): number {
  for (let index = disabled.length - 1; index >= 0; index -= 1) if (!disabled[index]) return index;
  return -1;
}

/**
 * What a key means in a horizontal group: +1 forward, −1 back, "first", "last", or null. Forward
 * is visual: ArrowRight in left-to-right, ArrowLeft in right-to-left. With `vertical`, ArrowDown
 * and ArrowUp also move forward and back; with `homeEnd`, Home and End jump to the ends.
 */
export function rovingMove(
  key: string,
  direction: Direction,
  options: { vertical?: boolean; homeEnd?: boolean } = {},
): 1 | -1 | "first" | "last" | null {
  const forward = direction === "rtl" ? "ArrowLeft" : "ArrowRight";
  const back = direction === "rtl" ? "ArrowRight" : "ArrowLeft";
  if (key === forward || (options.vertical && key === "ArrowDown")) return 1;
  if (key === back || (options.vertical && key === "ArrowUp")) return -1;
  if (options.homeEnd && key === "Home") return "first";
  if (options.homeEnd && key === "End") return "last";
  return null;
}

/** The index a move lands on, over the enabled entries. */
export function applyRovingMove(disabled: readonly boolean[], from: number, move: 1 | -1 | "first" | "last"): number {
  if (move === "first") return firstEnabled(disabled);
  if (move === "last") return lastEnabled(disabled);
  return stepEnabled(disabled, from, move);
}
