/** React hooks over the render model: fonts, words settings and a cheque's render. */
import { useEffect, useMemo, useState } from "react";
import type { ChequeSnapshot, ChequeValues, WordsSettings } from "../model/cheque";
import { uiSettingsStore } from "../prefs/store";
import { printFontsSettled } from "./fonts";
import { getTextMeasurer } from "./measure";
import { renderCheque } from "./renderCheque";
import type { ChequeRender } from "./types";

let fontsSettled = false;

/** False until the print fonts have loaded or failed to: a failure must not block rendering. */
export function useFontsReady(): boolean {
  const [ready, setReady] = useState(fontsSettled);
  useEffect(() => {
    if (ready) return;
    let live = true;
    void printFontsSettled().then(() => {
      fontsSettled = true;
      if (live) setReady(true);
    });
    return () => {
      live = false;
    };
  }, [ready]);
  return ready;
}

/** The amount-in-words defaults from the interface preferences. */
export function useWordsSettings(): WordsSettings {
  const defaultCurrency = uiSettingsStore((state) => state.defaultCurrency);
  const en = uiSettingsStore((state) => state.wordsStyleEn);
  const ar = uiSettingsStore((state) => state.wordsStyleAr);
  return useMemo(() => ({ defaultCurrency, wordsStyle: { en, ar } }), [defaultCurrency, en, ar]);
}

/** A cheque's render, or null while the print fonts load or without a snapshot. */
export function useChequeRender(snapshot: ChequeSnapshot | null | undefined, values: ChequeValues): ChequeRender | null {
  const ready = useFontsReady();
  const settings = useWordsSettings();
  return useMemo(
    () => (ready && snapshot ? renderCheque(snapshot, values, { ...settings, measure: getTextMeasurer() }) : null),
    [ready, snapshot, values, settings],
  );
}
