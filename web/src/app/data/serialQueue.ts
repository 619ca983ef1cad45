/**
 * Runs tasks strictly one after another in the order they were queued. A task that fails rejects
 * only its own promise; the next task still runs.
 */
export type SerialQueue = <T>(task: () => Promise<T>) => Promise<T>;

export function createSerialQueue(): SerialQueue {
  // The tail never rejects: each task's failure is swallowed here and reaches only its caller.
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(task: () => Promise<T>): Promise<T> => {
    const run = tail.then(task);
    tail = run.catch(() => undefined);
    return run;
  };
}
