import { useLayoutEffect, useRef, type MutableRefObject } from "react";

/** A ref that always holds the latest `value`, for handlers that must not change identity. */
export function useLatest<T>(value: T): MutableRefObject<T> {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}
