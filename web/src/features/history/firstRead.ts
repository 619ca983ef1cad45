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

/**
 * A first read as the screen takes it, with the answers that had already arrived: the screen draws
 * those in its first render rather than a spinner first and the lists one task later.
 */
export interface TakenRead extends FirstRead {
  templatesNow: Template[] | null;
  listsNow: HistoryLists | null;
}

export interface FirstReadSlot {
  /** Holds `read` in place of whatever was held; its failures reach only whoever takes it. */
  put(read: FirstRead): void;
  /** The read held for `key`, once; anything else held is dropped. */
  take(key: string): TakenRead | null;
}

/**
 * A read is taken only within `freshMs` of its start: the screen normally mounts once the last one
 * has faded out, and a read nobody took (the move was overtaken) is not shown much later.
 */
export function createFirstReadSlot(now: () => number = () => performance.now(), freshMs = 5_000): FirstReadSlot {
  let held: { read: FirstRead; at: number; templates: Template[] | null; lists: HistoryLists | null } | null = null;
  return {
    put(read) {
      const entry: NonNullable<typeof held> = { read, at: now(), templates: null, lists: null };
      read.templates.then(
        (templates) => void (entry.templates = templates),
        () => undefined,
      );
      read.lists.then(
        (lists) => void (entry.lists = lists),
        () => undefined,
      );
      held = entry;
    },
    take(key) {
      const last = held;
      held = null;
      if (last === null || last.read.key !== key || now() - last.at > freshMs) return null;
      return { ...last.read, templatesNow: last.templates, listsNow: last.lists };
    },
  };
}

/** The history screen's one slot. */
export const firstReads = createFirstReadSlot();
