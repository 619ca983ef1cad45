/**
 * Work that editing screens still hold in memory and that must be written before the database
 * closes (installing an update restarts the program). Each mounted editing screen keeps one flush
 * function here; whoever closes the database runs them first.
 */
import { useEffect, useRef } from "react";

/** Takes no argument; may return a promise that settles once the work is written. */
export type PendingEditFlush = () => unknown;

// The page's one registry; its entries live exactly as long as the screens that added them.
const flushers = new Set<PendingEditFlush>();

/** Adds a flush function; the answer removes that one registration again. */
export function registerPendingEdit(flush: PendingEditFlush): () => void {
  // A wrapper per call, so registering one function twice gives two independent removers.
  const entry: PendingEditFlush = () => flush();
  flushers.add(entry);
  return () => {
    flushers.delete(entry);
  };
}

/** The flush functions registered now, in the order they were added. */
export function pendingEditFlushers(): PendingEditFlush[] {
  return [...flushers];
}

/** Keeps the latest `flush` registered while the calling component is mounted. */
export function usePendingEditFlusher(flush: PendingEditFlush): void {
  const latest = useRef(flush);
  latest.current = flush;
  useEffect(() => registerPendingEdit(() => latest.current()), []);
}
