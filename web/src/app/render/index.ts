export * from "./types";
export * from "./fontCatalogue";
export { fontAssetUrl, loadFontBytes, loadPrintFonts, printFontsSettled } from "./fonts";
export { createCanvasMeasurer, getTextMeasurer, type CanvasMeasurer, type MeasuringContext } from "./measure";
export { createChequeRenderer, layoutTextField, renderCheque, renderCheques, renderField, type TextLayout } from "./renderCheque";
export { useChequeRender, useFontsReady, useWordsSettings } from "./hooks";
