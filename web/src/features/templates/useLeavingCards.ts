import { useCallback, useMemo, useState } from "react";
import type { Template } from "@/app/model/template";

interface Leaving {
  template: Template;
  /** Its place in the list it was last seen in. */
  index: number;
}

/**
 * The stored templates plus the cards of those just deleted, kept in their places until they have
 * shrunk away. Only a template gone from the store leaves this way; a search hides cards at once.
 */
export function useLeavingCards(templates: Template[], reduced: boolean) {
  const [state, setState] = useState<{ seen: Template[]; leaving: Leaving[] }>({ seen: templates, leaving: [] });
  let current = state;
  if (state.seen !== templates) {
    // Adjusted while rendering, so the deleted card never misses a frame.
    const ids = new Set(templates.map((template) => template.id));
    const gone = reduced ? [] : state.seen.flatMap((template, index) => (ids.has(template.id) ? [] : [{ template, index }]));
    current = { seen: templates, leaving: [...state.leaving.filter((entry) => !ids.has(entry.template.id)), ...gone] };
    setState(current);
  }
  const leaving = current.leaving;
  const all = useMemo(() => {
    if (leaving.length === 0) return templates;
    const list = [...templates];
    for (const entry of [...leaving].sort((a, b) => a.index - b.index)) list.splice(Math.min(entry.index, list.length), 0, entry.template);
    return list;
  }, [templates, leaving]);
  const leavingIds = useMemo(() => new Set(leaving.map((entry) => entry.template.id)), [leaving]);
  const left = useCallback((id: string) => setState((now) => ({ ...now, leaving: now.leaving.filter((entry) => entry.template.id !== id) })), []);
  return { all, leavingIds, left };
}
