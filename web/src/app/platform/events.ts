// Host -> page events. The host hands each event to the dispatcher installed here as one JSON text
// ({"event", "payload"}); `listen` registers a handler and answers the function that stops it.

import { invoke } from "./bridge";
import { isDesktopShell } from "./shell";

export interface HostEvent<T> {
  event: string;
  payload: T;
}
export type EventHandler<T> = (event: HostEvent<T>) => void;
export type UnlistenFn = () => void;

interface Dispatcher {
  dispatch(message: string): void;
}

declare global {
  interface Window {
    __TALLYQUILL_EVENTS__?: Dispatcher;
    webkit?: { messageHandlers?: Record<string, { postMessage(message: unknown): void } | undefined> };
  }
}

const handlers = new Map<string, Map<number, EventHandler<unknown>>>();
let installed = false;
let announced = false;

/** Routes one host message to the handlers of its event; exported for tests. */
export function dispatchHostMessage(message: string): void {
  let parsed: unknown;
  try {
    parsed = JSON.parse(message);
  } catch {
    return;
  }
  if (typeof parsed !== "object" || parsed === null) return;
  const { event, payload } = parsed as { event?: unknown; payload?: unknown };
  if (typeof event !== "string") return;
  for (const handler of [...(handlers.get(event)?.values() ?? [])]) {
    try {
      handler({ event, payload });
    } catch (error) {
      console.error(`listener of ${event} failed`, error);
    }
  }
}

// The host queues events until the page says it is ready, which it does once it has a dispatcher.
function installDispatcher(): void {
  if (installed) return;
  installed = true;
  Object.defineProperty(window, "__TALLYQUILL_EVENTS__", {
    value: Object.freeze({ dispatch: dispatchHostMessage }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
}

// Sent after the first handler is in place, so the events the host queued meet a listener.
function announceReady(): void {
  if (announced) return;
  announced = true;
  window.webkit?.messageHandlers?.tallyquill?.postMessage("ready");
}

export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  if (!isDesktopShell()) return () => {};
  installDispatcher();
  const id = await invoke<number>("plugin:event|listen", { event });
  let byId = handlers.get(event);
  if (byId === undefined) {
    byId = new Map();
    handlers.set(event, byId);
  }
  byId.set(id, handler as EventHandler<unknown>);
  announceReady();
  return () => {
    const current = handlers.get(event);
    if (current?.delete(id) !== true) return;
    if (current.size === 0) handlers.delete(event);
    void invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => undefined);
  };
}
