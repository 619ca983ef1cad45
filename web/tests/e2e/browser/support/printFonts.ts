// The print fonts as the built web UI must ship them, for the browser and desktop font checks.
// Written out here on purpose: end-to-end suites check the build, so they import nothing from it.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

export interface BuiltFont {
  family: string;
  weight: 400 | 700;
  script: "arabic" | "latin";
  /** Served path, for example "/assets/NotoSans-Regular-bptGZS58.ttf". */
  url: string;
}

const families: [string, "arabic" | "latin", string][] = [
  ["Noto Naskh Arabic", "arabic", "NotoNaskhArabic"],
  ["Noto Sans Arabic", "arabic", "NotoSansArabic"],
  ["Cairo", "arabic", "Cairo"],
  ["Amiri", "arabic", "Amiri"],
  ["IBM Plex Sans Arabic", "arabic", "IBMPlexSansArabic"],
  ["Noto Sans", "latin", "NotoSans"],
  ["Roboto", "latin", "Roboto"],
  ["Roboto Condensed", "latin", "RobotoCondensed"],
  ["Courier Prime", "latin", "CourierPrime"],
];

/** Samples an amount-in-words line of each script might print. */
export const SAMPLES = {
  arabic: "فقط مائة وخمسون جنيها مصريا لا غير ١٢٥٠٫٥٠",
  latin: "One thousand two hundred fifty pounds only 1,250.50",
};

/**
 * The 18 print font files in a build's assets folder, by family and weight. Throws, naming what is
 * missing, when the build did not emit one (or emitted a font the app's scripts never reference).
 */
export function builtPrintFonts(dist: string): BuiltFont[] {
  const assets = readdirSync(join(dist, "assets"));
  const scripts = assets
    .filter((name) => name.endsWith(".js"))
    .map((name) => readFileSync(join(dist, "assets", name), "utf8"))
    .join("\n");
  const found: BuiltFont[] = [];
  const missing: string[] = [];
  for (const [family, script, stem] of families) {
    for (const [weight, suffix] of [
      [400, "Regular"],
      [700, "Bold"],
    ] as const) {
      const pattern = new RegExp(`^${stem}-${suffix}-[\\w-]+\\.ttf$`);
      const file = assets.find((name) => pattern.test(name));
      if (!file || !scripts.includes(`/assets/${file}`)) missing.push(`${stem}-${suffix}.ttf`);
      else found.push({ family, weight, script, url: `/assets/${file}` });
    }
  }
  if (missing.length > 0) {
    throw new Error(`the web build at ${dist} does not ship these print fonts (or no script refers to them): ${missing.join(", ")}`);
  }
  return found;
}

export interface FontCheck {
  family: string;
  weight: number;
  status: string;
  /** document.fonts.check for the sample in that face. */
  covered: boolean;
  /** Widths in CSS px at 32 px: the sample in the face, and in a font that is surely not it. */
  width: number;
  fallbackWidth: number;
}

/**
 * Page-side check, as a function source (run by Playwright or WebDriver): loads each font as a
 * face of its family and weight, adds it to the document and measures the sample on a canvas.
 */
export const CHECK_FONTS_IN_PAGE = `async (fonts, samples) => {
  const canvas = document.createElement("canvas").getContext("2d");
  const results = [];
  for (const font of fonts) {
    const face = new FontFace(font.family, 'url("' + font.url + '")', { weight: String(font.weight) });
    let status;
    try {
      await face.load();
      document.fonts.add(face);
      status = face.status;
    } catch (error) {
      status = "error: " + error;
    }
    const sample = samples[font.script];
    const css = font.weight + " 32px '" + font.family + "'";
    // The style sheet may declare the same family (the interface reuses a print font); its faces
    // must be loaded too before the document can say the family covers the sample.
    await document.fonts.load(css, sample).catch(() => undefined);
    canvas.font = css;
    const width = canvas.measureText(sample).width;
    // What the canvas would draw if the face were not used: the default font.
    canvas.font = font.weight + " 32px 'No Such Font'";
    const fallbackWidth = canvas.measureText(sample).width;
    results.push({ family: font.family, weight: font.weight, status, covered: document.fonts.check(css, sample), width, fallbackWidth });
  }
  return results;
}`;
