// The HTML cheque surface in headless Chromium: marks land at their millimetres, print mode draws
// only the cheque, turned fields turn about the same point in every mode, condensed text keeps its
// aligned edge, tinted stamps fall back to a mask, and previews scale to their container.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { everyKindRender, turnedLine } from "../../../src/app/cheque/testing/renders";
import { rotatedBounds } from "../../../src/app/model/geometry";
import type { ChequeRender, TextOp } from "../../../src/app/render/types";
import type { SurfaceItem } from "./harness/fixtures/cheque-surface";
import { openHarness, type HarnessSession } from "./support";

const PX = 96 / 25.4;

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
}, 120_000);
afterAll(async () => {
  await harness?.close();
});

async function show(items: SurfaceItem[], lang: "en" | "ar" = "en"): Promise<void> {
  await harness.open("cheque-surface", { lang, params: { items } });
  for (const item of items) await harness.page.waitForSelector(`[data-item="${item.id}"] [data-cheque-surface]`);
}

interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Bounding boxes of the matched elements, in px from the top-left corner of the item's surface. */
async function boxesIn(item: string, selector: string): Promise<Box[]> {
  return harness.page.evaluate(
    ([item, selector]) => {
      const surface = document.querySelector(`[data-item="${item}"] [data-cheque-surface]`)!;
      const origin = surface.getBoundingClientRect();
      return Array.from(surface.querySelectorAll(selector)).map((element) => {
        const r = element.getBoundingClientRect();
        return { x: r.left - origin.left, y: r.top - origin.top, w: r.width, h: r.height };
      });
    },
    [item, selector] as const,
  );
}

function expectBoxAt(actual: Box | undefined, mmBox: Box, label: string): void {
  expect(actual, label).toBeDefined();
  for (const key of ["x", "y", "w", "h"] as const) {
    expect(Math.abs(actual![key] - mmBox[key] * PX), `${label} ${key}: ${actual![key]} px vs ${mmBox[key]} mm`).toBeLessThanOrEqual(0.5);
  }
}

const textOps = (render: ChequeRender) => render.fields.flatMap((f) => f.ops.filter((op): op is TextOp => op.kind === "text"));

const logo = "data:image/svg+xml," + encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="50" height="20"><rect width="50" height="20"/></svg>');

describe.each(["en", "ar"] as const)("the surface in an %s page", (lang) => {
  it("puts every mark at its millimetres and stays left to right", async () => {
    const render = everyKindRender();
    const imageUrls = { "asset-logo": logo };
    await show(
      [
        { id: "preview", kind: "surface", mode: "preview", render: "everyKind", imageUrls },
        { id: "print", kind: "surface", mode: "print", render: "everyKind", imageUrls },
        { id: "editor", kind: "surface", mode: "editor", render: "everyKind", imageUrls },
      ],
      lang,
    );
    expect(await harness.page.getAttribute("html", "dir")).toBe(lang === "ar" ? "rtl" : "ltr");
    for (const item of ["preview", "print", "editor"]) {
      const direction = await harness.page.$eval(`[data-item="${item}"] [data-cheque-surface]`, (e) => getComputedStyle(e).direction);
      expect(direction).toBe("ltr");

      const texts = await boxesIn(item, "[data-field-id]");
      const ops = textOps(render);
      expect(texts).toHaveLength(ops.length);
      ops.forEach((op, i) => expectBoxAt(texts[i], op, `${item} text ${op.fieldId}/${op.zoneIndex}`));

      const dateBoxes = await boxesIn(item, "[data-field-render=date] > div");
      const boxes = render.fields.find((f) => f.fieldId === "date")!.ops[0]!;
      if (boxes.kind !== "boxes") throw new Error("date boxes expected");
      boxes.boxes.forEach((box, i) => expectBoxAt(dateBoxes[i], box, `${item} date box ${i}`));

      const [line] = await boxesIn(item, "[data-field-render=line] > div");
      expectBoxAt(line, { x: 30, y: 70 - 0.15, w: 60, h: 0.3 }, `${item} line`);
      const [picture] = await boxesIn(item, "[data-field-render=logo] > img");
      expectBoxAt(picture, { x: 140, y: 20, w: 25, h: 10 }, `${item} picture`);
      expect(await boxesIn(item, "[data-field-render=stamp] > *")).toEqual([]); // no URL, nothing drawn
    }
    // The right-to-left text keeps its own direction inside the left-to-right surface.
    expect(await harness.page.$eval('[data-item="preview"] [data-field-id=words] span', (e) => getComputedStyle(e).direction)).toBe("rtl");
  });
});

describe.each(["en", "ar"] as const)("one page of surfaces in an %s page", (lang) => {
  const scan = "data:image/svg+xml," + encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="10" height="5"/>');
  // A stamp that covers only its left half, on a transparent ground.
  const stamp =
    "data:image/svg+xml," +
    encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="10" height="20" fill="#000"/></svg>');
  const widthPx = 175 * PX;
  const scaled: [string, number, number, number][] = [
    ["narrower than a tenth of the cheque", 40, 3, 0.1],
    ["half the cheque", widthPx / 2, 3, 0.5],
    ["wider than the largest scale", widthPx * 4, 3, 3],
    ["wider than a preview's 1.5×", widthPx * 2, 1.5, 1.5],
  ];

  beforeAll(async () => {
    await show([
      { id: "print", kind: "surface", mode: "print", render: "everyKind", backgroundUrl: scan },
      { id: "preview", kind: "surface", mode: "preview", render: "everyKind", backgroundUrl: scan },
      { id: "turned-editor", kind: "surface", mode: "editor", render: "turned" },
      { id: "turned-preview", kind: "surface", mode: "preview", render: "turned" },
      { id: "runs", kind: "surface", mode: "preview", render: "runs" },
      { id: "mask", kind: "surface", mode: "preview", render: "stamped", imageUrls: { "asset-stamp": stamp } },
      { id: "tinted", kind: "surface", mode: "print", render: "stamped", imageUrls: { "asset-stamp": stamp, "asset-stamp#1f3a93": stamp } },
      ...scaled.map(([, containerPx, maxScale], i): SurfaceItem => ({ id: `scaled-${i}`, kind: "scaled", containerPx, render: "plain", maxScale })),
      { id: "resized", kind: "scaled", containerPx: widthPx / 2, render: "plain" },
    ], lang);
  });

  it("draws no classes, scan or children in print mode", async () => {
    const counts = await harness.page.evaluate(() =>
      ["print", "preview"].map((item) => {
        const surface = document.querySelector(`[data-item="${item}"] [data-cheque-surface]`)!;
        return {
          classes: surface.querySelectorAll("[class]").length + (surface.hasAttribute("class") ? 1 : 0),
          scans: surface.querySelectorAll("[data-cheque-background]").length,
          children: surface.querySelectorAll("[data-surface-child]").length,
        };
      }),
    );
    expect(counts).toEqual([
      { classes: 0, scans: 0, children: 0 },
      { classes: 1, scans: 1, children: 1 },
    ]);
  });

  it("turns a field at 300° about the same point in editor and preview modes", async () => {
    const [editor] = await boxesIn("turned-editor", "[data-field-id=turned]");
    const [preview] = await boxesIn("turned-preview", "[data-field-id=turned]");
    const expected = rotatedBounds(turnedLine, 300, turnedLine.x + turnedLine.w / 2, turnedLine.y + turnedLine.h / 2);
    expectBoxAt(editor, expected, "editor");
    expectBoxAt(preview, expected, "preview");
  });

  it("condenses a right-aligned run to 0.8 about its right edge", async () => {
    const [condensed] = await boxesIn("runs", "[data-field-id=condensed] span");
    const [natural] = await boxesIn("runs", "[data-field-id=natural] span");
    const right = (20 + 120) * PX;
    expect(Math.abs(condensed!.x + condensed!.w - right)).toBeLessThanOrEqual(0.5);
    expect(Math.abs(natural!.x + natural!.w - right)).toBeLessThanOrEqual(0.5);
    expect(condensed!.w / natural!.w).toBeCloseTo(0.8, 2);
    expect(Math.abs(condensed!.y - natural!.y + 20 * PX)).toBeLessThanOrEqual(0.5);
  });

  it("paints a stamp without its tinted picture through a mask in the tint", async () => {
    const styles = await harness.page.$eval('[data-item="mask"] [data-field-render=stamp] > *', (element) => {
      const style = getComputedStyle(element);
      return {
        tag: element.tagName,
        mask: style.maskImage.startsWith('url("data:image/svg+xml'),
        background: style.backgroundColor,
        size: style.maskSize,
      };
    });
    expect(styles).toEqual({ tag: "DIV", mask: true, background: "rgb(31, 58, 147)", size: "contain" });
    expect(await harness.page.$eval('[data-item="tinted"] [data-field-render=stamp] > *', (e) => e.tagName)).toBe("IMG");

    // What shows: the tint where the stamp covers, the paper where it does not.
    const shot = await harness.page.locator('[data-item="mask"] [data-cheque-surface]').screenshot();
    const pixels = await harness.page.evaluate(
      async ([base64, points]) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const canvas = document.createElement("canvas");
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
        const context = canvas.getContext("2d")!;
        context.drawImage(bitmap, 0, 0);
        return points.map(([x, y]) => Array.from(context.getImageData(Math.round(x), Math.round(y), 1, 1).data));
      },
      [shot.toString("base64"), [[(20 + 7.5) * PX, 25 * PX], [(20 + 22.5) * PX, 25 * PX]]] as const,
    );
    expect(pixels[0]).toEqual([31, 58, 147, 255]);
    expect(pixels[1]).toEqual([252, 252, 249, 255]); // the paper
  });

  it.each(scaled.map(([name, , , scale], i) => [name, i, scale] as const))(
    "shows the cheque in a container %s at the clamped scale",
    async (_name, index, scale) => {
      const size = await harness.page.$eval(`[data-item="scaled-${index}"] [data-cheque-surface]`, (e) => {
        const r = e.getBoundingClientRect();
        return [r.width, r.height];
      });
      expect(Math.abs(size[0]! - widthPx * scale)).toBeLessThanOrEqual(0.5);
      expect(Math.abs(size[1]! - 80 * PX * scale)).toBeLessThanOrEqual(0.5);
    },
  );

  it("measures again when its container is resized", async () => {
    await harness.page.$eval('[data-item="resized"]', (e, width) => ((e as HTMLElement).style.width = `${width}px`), widthPx / 4);
    await harness.page.waitForFunction(
      (expected) => Math.abs(document.querySelector('[data-item="resized"] [data-cheque-surface]')!.getBoundingClientRect().width - expected) < 0.5,
      widthPx / 4,
    );
  });
});

describe("ChequePreview", () => {
  it("draws a real render with the stored pictures, at most 1.5 times its size", async () => {
    await harness.open("cheque-preview", { lang: "ar", width: 1700 });
    const preview = '[data-shot="preview"]';
    await harness.page.waitForSelector(`${preview} [data-field-render=signature] img`);
    const drawn = await harness.page.$eval(preview, (section) => {
      const surface = section.querySelector("[data-cheque-surface]")!;
      const stamp = section.querySelector<HTMLElement>("[data-field-render=stamp] > div")!;
      return {
        mode: surface.getAttribute("data-cheque-surface"),
        width: surface.getBoundingClientRect().width,
        stampMask: getComputedStyle(stamp).maskImage.startsWith('url("blob:'),
        signature: section.querySelector("[data-field-render=signature] img")!.getAttribute("src")!.startsWith("blob:"),
        words: Array.from(section.querySelectorAll("[data-field-id='words-ar'] span"), (span) => span.textContent).join(" "),
      };
    });
    expect(drawn).toMatchObject({ mode: "preview", stampMask: true, signature: true });
    expect(Math.abs(drawn.width - 175 * PX * 1.5)).toBeLessThanOrEqual(0.5);
    expect(drawn.words).toContain("ألف");
  });
});
