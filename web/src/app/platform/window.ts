// The main window: the close request the page may hold, and closing it for good.

import { invoke } from "./bridge";
import { listen, type UnlistenFn } from "./events";

/** The host's event for a close request (the user clicked the window's close button). */
export const CLOSE_REQUESTED_EVENT = "tallyquill://close-requested";

export interface CloseRequestedEvent {
  /** Keeps the window open; the page may close it later with `destroyWindow`. */
  preventDefault(): void;
  isPreventDefault(): boolean;
}

function closeRequestedEvent(): CloseRequestedEvent {
  let prevented = false;
  return {
    preventDefault: () => {
      prevented = true;
    },
    isPreventDefault: () => prevented,
  };
}

/** Closes the main window at once, asking nobody; the program ends. */
export async function destroyWindow(): Promise<void> {
  await invoke("plugin:window|destroy", {});
}

/**
 * While a handler is registered, the host holds every close request and asks the page. The window
 * closes after the handler unless it called `preventDefault`.
 */
export function onCloseRequested(
  handler: (event: CloseRequestedEvent) => void | Promise<void>,
): Promise<UnlistenFn> {
  return listen<null>(CLOSE_REQUESTED_EVENT, () => {
    void (async () => {
      const event = closeRequestedEvent();
      await handler(event);
      if (!event.isPreventDefault()) await destroyWindow();
    })();
  });
}
