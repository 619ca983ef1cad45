/**
 * The history's first reads, started as the last screen starts to leave: its fade then overlaps
 * them, and the history screen takes their answers when it mounts instead of
 * asking only then. One read is held at a time, and only the screen of the same address takes it.
 */
import type { Template } from "@/app/model/template";
import type { HistoryLists } from "./useHistoryLists";

export interface FirstRead {
  /** The address's lists: query, tab and pages. */
  key: string;
  templates: Promise<Template[]>;
  lists: Promise<HistoryLists>;
}

export interface FirstReadSlot {
  /** Holds `read` in place of whatever was held; its failures reach only whoever takes it. */
  put(read: FirstRead): void;
  /** The read held for `key`, once; anything else held is dropped. */
  take(key: string): FirstRead | null;
}

/**
 * A read is taken only within `freshMs` of its start: the screen normally mounts once the last one
 * has faded out, and a read nobody took (the move was overtaken) is not shown much later.
 */
export function createFirstReadSlot(now: () => number = () => performance.now(), freshMs = 5_000): FirstReadSlot {
  let held: { read: FirstRead; at: number } | null = null;
  return {
    put(read) {
      read.templates.catch(() => undefined);
      read.lists.catch(() => undefined);
      held = { read, at: now() };
    },
    take(key) {
      const last = held;
      held = null;
      return last !== null && last.read.key === key && now() - last.at <= freshMs ? last.read : null;
    },
  };
}

/** The history screen's one slot. */
export const firstReads = createFirstReadSlot();
