import { afterEach, describe, expect, it, vi } from "vitest";
import { cssFontFamily, findFont, fontCatalogue, printWeight } from "./fontCatalogue";
import { createFontLoading, fontUrlFrom } from "./fonts";
import { createCanvasMeasurer, type MeasuringContext } from "./measure";

describe("font catalogue", () => {
  it("lists nine families with a regular and a bold file each", () => {
    expect(fontCatalogue.map((font) => font.family)).toEqual([
      "Noto Naskh Arabic",
      "Noto Sans Arabic",
      "Cairo",
      "Amiri",
      "IBM Plex Sans Arabic",
      "Noto Sans",
      "Roboto",
      "Roboto Condensed",
      "Courier Prime",
    ]);
    expect(findFont("IBM Plex Sans Arabic").files).toEqual({ 400: "IBMPlexSansArabic-Regular.ttf", 700: "IBMPlexSansArabic-Bold.ttf" });
    expect(findFont("Comic Sans").family).toBe("Noto Naskh Arabic");
  });

  it.each<[string, string]>([
    ["Noto Sans", "'Noto Sans', 'Noto Naskh Arabic'"],
    ["Cairo", "'Cairo', 'Noto Naskh Arabic'"],
    ["Noto Naskh Arabic", "'Noto Naskh Arabic'"],
    ["Unknown", "'Noto Naskh Arabic'"],
  ])("cssFontFamily(%o) is %s", (family, css) => {
    expect(cssFontFamily(family)).toBe(css);
  });

  it.each<[number, number]>([
    [100, 400],
    [549, 400],
    [550, 700],
    [900, 700],
  ])("weight %i prints as %i", (weight, printed) => {
    expect(printWeight(weight)).toBe(printed);
  });

  it("finds a font asset or names the missing file", () => {
    const assets = { "/src/assets/fonts/Cairo-Bold.ttf": "/assets/Cairo-Bold-x1.ttf" };
    expect(fontUrlFrom(assets, "Cairo-Bold.ttf")).toBe("/assets/Cairo-Bold-x1.ttf");
    expect(() => fontUrlFrom(assets, "Cairo-Regular.ttf")).toThrow("bundled font missing: Cairo-Regular.ttf");
  });
});

describe("font loading", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  // Faces whose source names `failing` fail to load while it is set; `added` lists the faces the
  // document received, as "family weight".
  function stubFaces(failing: { file: string | null } = { file: null }) {
    const added: string[] = [];
    class FakeFace {
      constructor(
        readonly family: string,
        readonly source: string,
        readonly descriptors: { weight: string },
      ) {}
      load() {
        return failing.file !== null && this.source.includes(failing.file)
          ? Promise.reject(new Error("bad font"))
          : Promise.resolve(this);
      }
    }
    vi.stubGlobal("FontFace", FakeFace);
    vi.stubGlobal("document", { fonts: { add: (face: FakeFace) => added.push(`${face.family} ${face.descriptors.weight} ${face.source}`) } });
    return added;
  }

  it("registers all 18 faces under their family and weight, once", async () => {
    const added = stubFaces();
    const loading = createFontLoading((file) => `/assets/${file}`);
    const loaded = vi.fn();
    loading.onLoaded(loaded);
    await Promise.all([loading.loadPrintFonts(), loading.loadPrintFonts()]);
    await loading.loadPrintFonts();
    expect(added).toHaveLength(18);
    expect(added).toContain(`Roboto Condensed 700 url("/assets/RobotoCondensed-Bold.ttf")`);
    expect(added).toContain(`Amiri 400 url("/assets/Amiri-Regular.ttf")`);
    expect(loaded).toHaveBeenCalledTimes(1);
  });

  it("loads every other face when one fails, then tries the failed one again", async () => {
    const failing = { file: "Cairo-Bold" as string | null };
    const added = stubFaces(failing);
    const loading = createFontLoading((file) => `/assets/${file}`);
    const settled = vi.fn();
    loading.onLoaded(settled);
    // Calls during the load share it and its failure.
    await Promise.all([
      expect(loading.loadPrintFonts()).rejects.toThrow("bad font"),
      expect(loading.loadPrintFonts()).rejects.toThrow("bad font"),
    ]);
    expect(added).toHaveLength(17);
    expect(settled).toHaveBeenCalledTimes(1);

    failing.file = null;
    await loading.loadPrintFonts();
    expect(added).toHaveLength(18);
    expect(added.at(-1)).toBe(`Cairo 700 url("/assets/Cairo-Bold.ttf")`);
    expect(settled).toHaveBeenCalledTimes(2);
  });

  it("measures with the real font once a failed face loads on a retry", async () => {
    const failing = { file: "Cairo-Bold" as string | null };
    const added = stubFaces(failing);
    const loading = createFontLoading((file) => `/assets/${file}`);
    // A canvas whose text is narrower in the real Cairo Bold than in the fallback it stands in for.
    const context: MeasuringContext = {
      font: "",
      measureText(text: string) {
        const real = this.font.includes("'Cairo'") && added.some((face) => face.startsWith("Cairo 700 "));
        return { width: text.length * (real ? 7 : 10) };
      },
    };
    const measure = createCanvasMeasurer(context);
    loading.onLoaded(() => measure.clear());
    const cairo = { family: "Cairo", sizePt: 12, weight: 700, letterSpacingPt: 0 };

    await expect(loading.loadPrintFonts()).rejects.toThrow("bad font");
    const fallback = measure("شيك", cairo);
    failing.file = null;
    await loading.loadPrintFonts();
    const real = measure("شيك", cairo);
    expect(real).toBeLessThan(fallback);
    expect(real).toBeCloseTo((3 * 7 * 25.4) / 96, 12);
  });

  it("fetches a font file's bytes once, and again after a failure", async () => {
    let failing = true;
    const fetch = vi.fn(async (url: string) =>
      failing ? new Response("", { status: 404 }) : new Response(new Uint8Array([0, 1, 0, 0, 0, url.length])),
    );
    vi.stubGlobal("fetch", fetch);
    const loading = createFontLoading((file) => `/assets/${file}`);
    await expect(loading.loadFontBytes("Roboto", 700)).rejects.toThrow("font Roboto-Bold.ttf could not be loaded: 404");
    failing = false;
    const bold = await loading.loadFontBytes("Roboto", 600);
    expect(Array.from(bold.slice(0, 5))).toEqual([0, 1, 0, 0, 0]);
    await loading.loadFontBytes("Roboto", 900);
    await loading.loadFontBytes("Mystery", 400);
    expect(fetch.mock.calls.map(([url]) => url)).toEqual([
      "/assets/Roboto-Bold.ttf",
      "/assets/Roboto-Bold.ttf",
      "/assets/NotoNaskhArabic-Regular.ttf",
    ]);
  });
});

describe("canvas measurer", () => {
  function fakeCanvas() {
    const fonts: string[] = [];
    const context: MeasuringContext & { measured: number } = {
      font: "",
      measured: 0,
      measureText(text: string) {
        fonts.push(this.font);
        this.measured += 1;
        return { width: text.length * 10 };
      },
    };
    return { context, fonts };
  }
  const font = { family: "Roboto", sizePt: 12, weight: 600, letterSpacingPt: 0 };

  it("measures in millimetres with the print weight, the size in px and the fallback family", () => {
    const { context, fonts } = fakeCanvas();
    const measure = createCanvasMeasurer(context);
    expect(measure("AB", font)).toBeCloseTo((20 * 25.4) / 96, 12);
    expect(fonts).toEqual(["700 16px 'Roboto', 'Noto Naskh Arabic'"]);
  });

  it("adds letter spacing after every character, the last one included", () => {
    const measure = createCanvasMeasurer(fakeCanvas().context);
    const plain = measure("AB", font);
    expect(measure("AB", { ...font, letterSpacingPt: 1 }) - plain).toBeCloseTo((2 * 25.4) / 72, 12);
    // A character outside the basic plane counts once.
    expect(measure("😀", { ...font, letterSpacingPt: 1 }) - measure("😀", font)).toBeCloseTo(25.4 / 72, 12);
  });

  it("caches widths and empties the cache beyond 5000 entries", () => {
    const { context } = fakeCanvas();
    const measure = createCanvasMeasurer(context);
    measure("same", font);
    measure("same", font);
    measure("same", { ...font, sizePt: 11 });
    expect(context.measured).toBe(2);
    for (let i = 0; i < 5000; i += 1) measure(`t${i}`, font);
    context.measured = 0;
    measure("same", font);
    expect(context.measured).toBe(1);
  });

  it("sets the context's font only when it changes, and again after the cache is cleared", () => {
    const sets: string[] = [];
    let current = "";
    const context: MeasuringContext = {
      get font() {
        return current;
      },
      set font(value: string) {
        sets.push(value);
        current = value;
      },
      measureText: (text: string) => ({ width: text.length * (current.startsWith("700") ? 10 : 8) }),
    };
    const measure = createCanvasMeasurer(context);
    for (let i = 0; i < 100; i += 1) measure(`t${i}`, font);
    const light = measure("AB", { ...font, weight: 400 });
    const bold = measure("AB", font);
    expect(sets).toEqual(["700 16px 'Roboto', 'Noto Naskh Arabic'", "400 16px 'Roboto', 'Noto Naskh Arabic'", "700 16px 'Roboto', 'Noto Naskh Arabic'"]);
    expect(bold).toBeGreaterThan(light);
    measure.clear();
    measure("AB", font);
    expect(sets).toHaveLength(4);
  });

  it("needs a 2D context", () => {
    expect(() => createCanvasMeasurer(null)).toThrow("2D canvas unavailable");
  });
});
