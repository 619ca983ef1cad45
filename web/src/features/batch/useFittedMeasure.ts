/**
 * The measure the review fits its rows with. A batch of a few thousand rows is fitted as it is
 * reviewed; a larger one is shown first and fitted a slice at a time, so 50,000 rows are on screen
 * in a moment and their texts are checked meanwhile. Until the rows are fitted the measure is null:
 * no row is known to overflow, and nothing may be printed.
 */
import { useEffect, useMemo, useState } from "react";
import type { WordsSettings } from "@/app/model/cheque";
import { getTextMeasurer, type TextMeasurer } from "@/app/render";
import type { Reviewer } from "./reviewCache";

/** Rows from which the fitting is done in slices: fewer are fitted in a frame or a few. */
export const SLICED_FIT_ROWS = 5_000;
/** How often the count fitted is shown. */
const PROGRESS_MS = 250;

export interface FitProgress {
  done: number;
  total: number;
}

/**
 * The count fitted so far, read by the notice that shows it alone: the review itself is not drawn
 * again for each count (drawing it costs more than a slice of fitting at 50,000 rows).
 */
export interface FitProgressSource {
  current(): FitProgress;
  subscribe(listener: () => void): () => void;
}

export interface FittedMeasure {
  measure: TextMeasurer | null;
  /** While a large batch is fitted in slices. */
  progress: FitProgressSource | null;
}

function progressSource(total: number): FitProgressSource & { set(progress: FitProgress): void } {
  let progress: FitProgress = { done: 0, total };
  const listeners = new Set<() => void>();
  return {
    current: () => progress,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      progress = next;
      for (const listener of listeners) listener();
    },
  };
}

export function useFittedMeasure(reviewer: Reviewer, rowCount: number, fontsReady: boolean, words: WordsSettings): FittedMeasure {
  const fonts = fontsReady ? getTextMeasurer() : null;
  const [fitted, setFitted] = useState<{ measure: TextMeasurer; words: WordsSettings } | null>(null);
  const fittedNow = fonts !== null && fitted !== null && fitted.measure === fonts && fitted.words === words;
  const sliced = rowCount >= SLICED_FIT_ROWS;
  const waiting = fonts !== null && sliced && !fittedNow;
  // One source per fitting; the rows' count when it starts is what it fits.
  const progress = useMemo(() => (waiting ? progressSource(rowCount) : null), [waiting, fonts, words]);

  useEffect(() => {
    if (!progress || fonts === null) return;
    const controller = new AbortController();
    let shownAt = performance.now();
    const onProgress = (done: number, total: number) => {
      if (performance.now() - shownAt < PROGRESS_MS) return;
      shownAt = performance.now();
      progress.set({ done, total });
    };
    // The rows are the reviewer's own: an edit meanwhile does not start the fitting again.
    void reviewer.fitInSlices(fonts, words, { signal: controller.signal, onProgress }).then((done) => {
      if (done) setFitted({ measure: fonts, words });
    });
    return () => controller.abort();
  }, [progress, fonts, words, reviewer]);

  if (fonts === null) return { measure: null, progress: null };
  if (fittedNow || !sliced) return { measure: fonts, progress: null };
  return { measure: null, progress };
}
