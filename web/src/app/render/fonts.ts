/**
 * Loading the print fonts: as CSS font faces for the screen and canvas measuring, and as bytes
 * for the PDF writer. The files are web assets under content-named paths.
 */
import { findFont, fontCatalogue, printWeight, printWeights } from "./fontCatalogue";

/** "/src/assets/fonts/<file>" → its served URL. Filled by the build (the files are not committed). */
const fontAssets: Readonly<Record<string, string>> = import.meta.glob("/src/assets/fonts/*.ttf", {
  eager: true,
  query: "?url",
  import: "default",
});

const FONT_FOLDER = "/src/assets/fonts/";

/** Looks a file up in a table of font assets; exported for tests with their own table. */
export function fontUrlFrom(assets: Readonly<Record<string, string>>, file: string): string {
  const url = assets[FONT_FOLDER + file];
  if (url === undefined) throw new Error(`bundled font missing: ${file}`);
  return url;
}

export function fontAssetUrl(file: string): string {
  return fontUrlFrom(fontAssets, file);
}

export interface FontLoading {
  /**
   * Completes once all 18 faces are in the document. Calls while a load runs share it; after a
   * failure the next call tries again the faces that did not load.
   */
  loadPrintFonts(): Promise<void>;
  loadFontBytes(family: string, weight: number): Promise<Uint8Array>;
  /** Called each time a load settles, either way, so measurements made before can be dropped. */
  onLoaded(listener: () => void): void;
}

/** The loading state of one page; `urlOf` turns a catalogue file name into its URL. */
export function createFontLoading(urlOf: (file: string) => string): FontLoading {
  let loading: Promise<void> | null = null;
  const listeners: (() => void)[] = [];
  const bytes = new Map<string, Promise<Uint8Array>>();
  const added = new Set<string>();

  // Every face is given its chance: one that fails does not stop the others, so text is measured
  // with as many real fonts as there are.
  async function loadAll(): Promise<void> {
    const faces = fontCatalogue.flatMap((font) =>
      printWeights
        .filter((weight) => !added.has(font.files[weight]))
        .map(async (weight) => {
          const file = font.files[weight];
          const face = new FontFace(font.family, `url("${urlOf(file)}")`, { weight: String(weight) });
          await face.load();
          document.fonts.add(face);
          added.add(file);
        }),
    );
    const outcomes = await Promise.allSettled(faces);
    for (const listener of listeners) listener();
    const failed = outcomes.find((outcome): outcome is PromiseRejectedResult => outcome.status === "rejected");
    if (failed) throw failed.reason;
  }

  async function fetchBytes(file: string): Promise<Uint8Array> {
    const response = await fetch(urlOf(file));
    if (!response.ok) throw new Error(`font ${file} could not be loaded: ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  return {
    loadPrintFonts() {
      loading ??= loadAll().catch((error: unknown) => {
        loading = null;
        throw error;
      });
      return loading;
    },
    loadFontBytes(family, weight) {
      const file = findFont(family).files[printWeight(weight)];
      let pending = bytes.get(file);
      if (!pending) {
        pending = fetchBytes(file);
        bytes.set(file, pending);
        // A failed fetch is not kept, so a later export can try again.
        pending.catch(() => bytes.delete(file));
      }
      return pending;
    },
    onLoaded(listener) {
      listeners.push(listener);
    },
  };
}

const page = createFontLoading(fontAssetUrl);

/** Registers all 18 faces with the document; calls during a load share it, a failed load is tried again. */
export const loadPrintFonts = (): Promise<void> => page.loadPrintFonts();

/** The TrueType bytes of a family at a weight, fetched once per file (the PDF writer embeds them). */
export const loadFontBytes = (family: string, weight: number): Promise<Uint8Array> => page.loadFontBytes(family, weight);

export const onPrintFontsLoaded = (listener: () => void): void => page.onLoaded(listener);

/** Settles (either way) with the page's font loading. */
export function printFontsSettled(): Promise<void> {
  return loadPrintFonts().then(
    () => undefined,
    () => undefined,
  );
}
