/** The printed cheques the duplicate check compares the batch's rows with. */
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { getServices } from "@/app/data/services";
import type { BatchRow } from "./batchRows";
import { loadPrintedKeys, type PrintedKeys } from "./review";

const NO_PRINTED: PrintedKeys = new Map();

function sameRowIds(a: readonly BatchRow[], b: readonly BatchRow[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i]!.id !== b[i]!.id) return false;
  return true;
}

/**
 * Read when the rows are replaced and again on `reload` (after a print is recorded), not per edit;
 * until the first read answers there are none.
 */
export function usePrintedKeys(rows: readonly BatchRow[]): { printed: PrintedKeys; reload(): void } {
  const [printed, setPrinted] = useState<PrintedKeys>(NO_PRINTED);
  const [epoch, setEpoch] = useState(0);
  // The rows' ids compared in place with the last list's: 200,000 of them are not joined into a text
  // on every edit. The number changes only when the rows are replaced.
  const seen = useRef({ rows, set: 0 });
  const rowSet = useMemo(() => {
    if (!sameRowIds(seen.current.rows, rows)) seen.current = { rows, set: seen.current.set + 1 };
    return seen.current.set;
  }, [rows]);
  useEffect(() => {
    let live = true;
    loadPrintedKeys(getServices().repos.cheques).then(
      (keys) => live && setPrinted(keys),
      (error: unknown) => console.warn("batch: could not read the printed cheques", error),
    );
    return () => {
      live = false;
    };
  }, [rowSet, epoch]);
  const reload = useCallback(() => setEpoch((n) => n + 1), []);
  return { printed, reload };
}
