import type { Location } from "react-router-dom";

/**
 * What a screen's route tells the frame. `entering` is called once the address names the screen
 * and the last screen starts to leave: the screen may start its first reads then, so they run
 * during the leave rather than after it.
 */
export interface ScreenHandle {
  entering?(location: Location): void;
}
