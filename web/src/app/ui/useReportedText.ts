import { useRef, useState } from "react";

/**
 * The text of a field that edits a value. A new value from the parent replaces the text, except
 * the very value this field just reported while typing: then the text being typed stays as it is
 * ("1." keeps its point while the parent already holds 1).
 */
export function useReportedText<V>(value: V, format: (value: V) => string) {
  const [text, setText] = useState(() => format(value));
  const [seen, setSeen] = useState(value);
  const reported = useRef<{ value: V } | null>(null);
  if (!Object.is(seen, value)) {
    setSeen(value);
    const fromTyping = reported.current !== null && Object.is(reported.current.value, value);
    reported.current = null;
    if (!fromTyping) setText(format(value));
  }
  return {
    text,
    setText,
    /** Call before reporting a value that came from the typed text. */
    markReported(next: V) {
      reported.current = { value: next };
    },
  };
}
