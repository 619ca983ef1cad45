/**
 * The measure the review fits its rows with. A batch of a few rows is fitted as it is reviewed; a
 * large one is shown first and fitted a slice at a time, so 50,000 rows are on screen in a moment
 * and their texts are checked meanwhile. Until the rows are fitted the measure is null: no row is
 * known to overflow, and nothing may be printed.
 */
import { useEffect, useState } from "react";
import type { WordsSettings } from "@/app/model/cheque";
import { getTextMeasurer, type TextMeasurer } from "@/app/render";
import type { Reviewer } from "./reviewCache";

/** Rows from which the fitting is done in slices: fewer take a frame or two at once. */
export const SLICED_FIT_ROWS = 2_000;

const PROGRESS_MS = 250;

export interface FittedMeasure {
  measure: TextMeasurer | null;
  /** Rows fitted so far, of how many, while a large batch is fitted in slices. */
  progress: { done: number; total: number } | null;
}

export function useFittedMeasure(reviewer: Reviewer, rowCount: number, fontsReady: boolean, words: WordsSettings): FittedMeasure {
  const fonts = fontsReady ? getTextMeasurer() : null;
  const [fitted, setFitted] = useState<{ measure: TextMeasurer; words: WordsSettings } | null>(null);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const fittedNow = fonts !== null && fitted !== null && fitted.measure === fonts && fitted.words === words;
  const sliced = rowCount >= SLICED_FIT_ROWS;
  const waiting = fonts !== null && sliced && !fittedNow;

  useEffect(() => {
    if (!waiting || fonts === null) return;
    const controller = new AbortController();
    setProgress({ done: 0, total: rowCount });
    // The count is shown a few times a second: each showing draws the review again.
    let shownAt = performance.now();
    const onProgress = (done: number, total: number) => {
      if (performance.now() - shownAt < PROGRESS_MS) return;
      shownAt = performance.now();
      setProgress({ done, total });
    };
    void reviewer.fitInSlices(fonts, words, { signal: controller.signal, onProgress }).then((done) => {
      if (!done) return;
      setProgress(null);
      setFitted({ measure: fonts, words });
    });
    return () => controller.abort();
    // The rows are the reviewer's own: an edit meanwhile does not start the fitting again.
  }, [waiting, fonts, words, reviewer]);

  if (fonts === null) return { measure: null, progress: null };
  if (fittedNow || !sliced) return { measure: fonts, progress: null };
  return { measure: null, progress };
}
