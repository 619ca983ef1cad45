/** The printed cheques the duplicate check compares the batch's rows with. */
import { useCallback, useEffect, useMemo, useState } from "react";
import { getServices } from "@/app/data/services";
import type { BatchRow } from "./batchRows";
import { loadPrintedKeys, type PrintedKeys } from "./review";

const NO_PRINTED: PrintedKeys = new Map();

/**
 * Read when the rows are replaced and again on `reload` (after a print is recorded), not per edit;
 * until the first read answers there are none.
 */
export function usePrintedKeys(rows: readonly BatchRow[]): { printed: PrintedKeys; reload(): void } {
  const [printed, setPrinted] = useState<PrintedKeys>(NO_PRINTED);
  const [epoch, setEpoch] = useState(0);
  const rowSet = useMemo(() => rows.map((row) => row.id).join(" "), [rows]);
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
