/**
 * Which way the user moved through the router's history, so a screen can slide in from the side it
 * came from. The track is the list of location keys the user can go back and forward through.
 */
export interface HistoryTrack {
  keys: readonly string[];
  index: number;
}

export type NavigationAction = "PUSH" | "REPLACE" | "POP";
export type SlideDirection = "forward" | "back";

export function startTrack(key: string): HistoryTrack {
  return { keys: [key], index: 0 };
}

/** The track after the router arrived at `key` by `action`, and the direction of that move. */
export function advanceTrack(track: HistoryTrack, key: string, action: NavigationAction): { track: HistoryTrack; direction: SlideDirection } {
  if (action === "PUSH") {
    const keys = [...track.keys.slice(0, track.index + 1), key];
    return { track: { keys, index: keys.length - 1 }, direction: "forward" };
  }
  if (action === "REPLACE") {
    const keys = track.keys.map((existing, at) => (at === track.index ? key : existing));
    return { track: { keys, index: track.index }, direction: "forward" };
  }
  const index = track.keys.indexOf(key);
  if (index < 0) return { track: startTrack(key), direction: "back" };
  return { track: { keys: track.keys, index }, direction: index < track.index ? "back" : "forward" };
}

/**
 * The horizontal offset (px) an entering screen starts from: it comes from the end of the reading
 * direction when moving forward and from its start when going back.
 */
export function enterOffset(direction: SlideDirection, rtl: boolean, distance = 12): number {
  return (direction === "forward") !== rtl ? distance : -distance;
}
