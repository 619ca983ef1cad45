import { useRef } from "react";

/**
 * A key that changes each time `open` turns true. Overlays use it as their key so every opening
 * plays the entry animation afresh.
 */
export function usePresenceKey(open: boolean): string {
  const state = useRef({ count: 0, wasOpen: false });
  if (open && !state.current.wasOpen) state.current.count += 1;
  state.current.wasOpen = open;
  return String(state.current.count);
}
