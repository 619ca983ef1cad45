/** Keeps `updateStore` in step with the host: its status event, and one question at start-up. */
import { updateClient, type UpdateClient } from "./updateClient";
import { updateStore, type UpdateStore } from "./updateStore";

let running: (() => void) | null = null;

export function startUpdateListener(client: UpdateClient = updateClient, store: UpdateStore = updateStore): () => void {
  if (running) return running;
  let stopped = false;
  let unsubscribe: (() => void) | null = null;
  let events = 0;

  client
    .onChanged((status) => {
      if (stopped) return;
      events += 1;
      store.getState().setStatus(status);
    })
    .then(
      (stop) => {
        if (stopped) stop();
        else unsubscribe = stop;
      },
      (error: unknown) => console.warn("updates: could not listen for changes", error),
    );

  // An answer that arrives after an event describes an older state than the event did.
  const eventsBefore = events;
  client.status().then(
    (status) => {
      if (!stopped && events === eventsBefore) store.getState().setStatus(status);
    },
    (error: unknown) => console.warn("updates: could not read the status", error),
  );

  const stop = () => {
    if (stopped) return;
    stopped = true;
    unsubscribe?.();
    unsubscribe = null;
    if (running === stop) running = null;
  };
  running = stop;
  return stop;
}
