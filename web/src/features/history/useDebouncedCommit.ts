import { useCallback, useEffect, useRef, useState } from "react";
import { useLatest } from "@/app/ui/useLatest";

export interface DebouncedText {
  /** The text shown: what was typed last. */
  text: string;
  change(text: string): void;
}

/**
 * A typed text committed only after `delay` ms without typing; every keystroke is reported to
 * `onDraft` at once. When the outside value changes (the filters were cleared, say), the shown text
 * follows it and a pending commit is dropped.
 */
export function useDebouncedCommit(value: string, commit: (text: string) => void, delay: number, onDraft?: (text: string) => void): DebouncedText {
  const [text, setText] = useState(value);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const commitRef = useLatest(commit);
  const draftRef = useLatest(onDraft);
  const valueRef = useLatest(value);
  // The text committed last, until the value comes back with it: what was typed meanwhile stays.
  const committed = useRef<string | null>(null);

  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  useEffect(() => {
    const own = committed.current !== null && value === committed.current;
    committed.current = null;
    if (own) return;
    cancel();
    setText(value);
  }, [value]);

  useEffect(() => cancel, []);

  const change = useCallback(
    (next: string) => {
      setText(next);
      draftRef.current?.(next);
      cancel();
      timer.current = setTimeout(() => {
        timer.current = null;
        // Only a commit that changes the value comes back as a new value.
        committed.current = next === valueRef.current ? null : next;
        commitRef.current(next);
      }, delay);
    },
    [commitRef, draftRef, valueRef, delay],
  );

  return { text, change };
}
