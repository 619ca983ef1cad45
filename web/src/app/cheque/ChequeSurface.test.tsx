// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { decodeImages } from "../images/pictures";
import type { ChequeRender } from "../render/types";
import { RUN_SCALE } from "./surfaceStyles";
import { everyKindRender, chequeOf, fieldOf, imageOp, testFont, textOp } from "./testing/renders";

type Resolve = (urls: Record<string, string>) => void;
const pending: { renders: readonly ChequeRender[]; resolve: Resolve }[] = [];
vi.mock("../images/pictures", async (original) => ({
  ...(await original<typeof import("../images/pictures")>()),
  resolveImageUrls: (renders: readonly ChequeRender[]) =>
    new Promise<Record<string, string>>((resolve) => pending.push({ renders, resolve })),
}));

const { ChequeSurface, ChequePreview } = await import("./index");

afterEach(() => {
  cleanup();
  pending.length = 0;
});

const urls = { "asset-stamp": "blob:stamp", "asset-logo": "blob:logo" };

describe("ChequeSurface", () => {
  it("draws no classes, scan or children in print mode", () => {
    const { container } = render(
      <ChequeSurface render={everyKindRender()} imageUrls={urls} mode="print" className="extra" backgroundUrl="blob:scan">
        <i data-testid="handle" />
      </ChequeSurface>,
    );
    const surface = container.querySelector("[data-cheque-surface=print]")!;
    expect(surface.getAttribute("dir")).toBe("ltr");
    expect(container.querySelectorAll("[class]")).toHaveLength(0);
    expect(container.querySelector("[data-cheque-background]")).toBeNull();
    expect(container.querySelector("[data-testid=handle]")).toBeNull();
    expect((surface as HTMLElement).style.overflow).toBe("hidden");
  });

  it("draws the scan under the fields and the children over them on screen", () => {
    const { container } = render(
      <ChequeSurface render={everyKindRender()} imageUrls={urls} mode="editor" className="extra" backgroundUrl="blob:scan" backgroundOpacity={0.55}>
        <i data-testid="handle" />
      </ChequeSurface>,
    );
    const surface = container.querySelector<HTMLElement>("[data-cheque-surface=editor]")!;
    expect(surface.className).toBe("bg-paper shadow extra");
    expect(surface.style.overflow).toBe("visible");
    const children = Array.from(surface.children);
    const scan = children[0] as HTMLImageElement;
    expect(scan.matches("img[data-cheque-background]")).toBe(true);
    expect([scan.alt, scan.draggable, scan.style.opacity]).toEqual(["", false, "0.55"]);
    expect(children.at(-1)?.matches("[data-testid=handle]")).toBe(true);
    // A field without ops has no group at all.
    expect(surface.querySelectorAll("[data-field-render]")).toHaveLength(7);
    expect(surface.querySelector("[data-field-render=empty]")).toBeNull();
  });

  it("anchors groups at their origin in editor mode only", () => {
    const cheque = everyKindRender();
    for (const [mode, place, origin, op] of [
      ["editor", "translate(24mm, 10.4mm) rotate(300deg)", "0 0", `translate(${10 - 24}mm, ${8 - 10.4}mm)`],
      ["preview", "rotate(300deg)", "24mm 10.4mm", "translate(10mm, 8mm)"],
    ] as const) {
      const { container, unmount } = render(<ChequeSurface render={cheque} imageUrls={urls} mode={mode} />);
      const group = container.querySelector<HTMLElement>("[data-field-render=crossing]")!;
      expect(group.style.transform).toBe(place);
      expect(group.style.transformOrigin).toBe(origin);
      // The op sits at its own place, less the anchor.
      expect((group.firstElementChild as HTMLElement).style.transform).toBe(op);
      unmount();
    }
  });

  it("hands Arabic lettering to the page with a first glyph that lies on the line", () => {
    const words = textOp("words", { text: "مائتان ألفاً", fill: "", dir: "rtl", align: "right" });
    const cheque = chequeOf([
      fieldOf("naskh", [{ ...words, font: { ...testFont, family: "Noto Naskh Arabic" } }]),
      fieldOf("cairo", [{ ...words, font: { ...testFont, family: "Cairo" }, align: "left" }]),
    ]);
    const { container } = render(<ChequeSurface render={cheque} imageUrls={{}} mode="print" />);
    const run = (field: string) => container.querySelector<HTMLElement>(`[data-field-render=${field}] span`)!;
    expect(run("naskh").textContent).toBe("مائتان\u200c ألفاً\u200c");
    expect(run("naskh").style.marginLeft).toBe("");
    expect(run("cairo").textContent).toBe("مائتان\u00a0ألفاً\u00a0");
    // The left edge of the words, not of the added space, keeps to the box's left edge.
    expect(run("cairo").style.transform).toContain(`translate(${-RUN_SCALE * 0.22 * testFont.sizePt}pt, -50%)`);
  });

  it.each([
    ["the tinted picture when the map holds it", { "asset-stamp#1f3a93": "blob:tinted", "asset-stamp": "blob:stamp" }, "img", "blob:tinted"],
    ["a mask in the tint when only the plain picture is there", { "asset-stamp": "blob:stamp" }, "div", "blob:stamp"],
    ["nothing without a URL", {}, null, null],
  ])("draws a tinted stamp as %s", (_name, map, tag, url) => {
    const cheque = chequeOf([fieldOf("stamp", [imageOp("stamp", "asset-stamp", "#1f3a93")])]);
    const { container } = render(<ChequeSurface render={cheque} imageUrls={map} mode="preview" />);
    const drawn = container.querySelector<HTMLElement>("[data-field-render=stamp]")!.firstElementChild as HTMLElement | null;
    expect(drawn?.tagName.toLowerCase() ?? null).toBe(tag);
    if (tag === "img") expect((drawn as HTMLImageElement).src).toBe(url);
    if (tag === "div") {
      // jsdom keeps no mask properties; the real browser suite checks both forms are applied.
      expect(drawn!.style.background).toBe("rgb(31, 58, 147)");
    }
    if (drawn) expect(drawn.style.opacity).toBe("0.9");
  });

  it("has the print wait for the mask's picture as for a picture element, skipping one that fails", async () => {
    const cheque = chequeOf([
      fieldOf("stamp", [imageOp("stamp", "asset-stamp", "#1f3a93")]),
      fieldOf("seal", [imageOp("seal", "asset-seal", "#1f3a93", { x: 10 })]),
      fieldOf("logo", [imageOp("logo", "asset-logo", null)]),
    ]);
    const urls = { "asset-stamp": "blob:stamp", "asset-seal": "blob:seal", "asset-logo": "blob:logo" };
    const { container } = render(<ChequeSurface render={cheque} imageUrls={urls} mode="print" />);
    const settle: Record<string, { resolve(): void; reject(error: Error): void }> = {};
    const wait = (url: string) => new Promise<void>((resolve, reject) => (settle[url] = { resolve, reject }));
    // jsdom decodes nothing: the picture elements wait like the masks.
    Object.defineProperty(HTMLImageElement.prototype, "decode", {
      configurable: true,
      value(this: HTMLImageElement) {
        return wait(this.src);
      },
    });
    let done = false;
    const ready = decodeImages(container, wait).then(() => (done = true));
    delete (HTMLImageElement.prototype as Partial<HTMLImageElement>).decode;
    expect(Object.keys(settle).sort()).toEqual(["blob:logo", "blob:seal", "blob:stamp"]);
    settle["blob:logo"]!.resolve();
    settle["blob:seal"]!.reject(new Error("broken picture"));
    await Promise.resolve();
    await Promise.resolve();
    expect(done).toBe(false);
    settle["blob:stamp"]!.resolve();
    await ready;
    expect(done).toBe(true);
  });

  it("does not look asset ids up in the map's prototype", () => {
    const cheque = chequeOf([fieldOf("logo", [imageOp("logo", "constructor", null)])]);
    const { container } = render(<ChequeSurface render={cheque} imageUrls={{}} mode="preview" />);
    expect(container.querySelector("[data-field-render=logo]")!.childElementCount).toBe(0);
  });
});

describe("ChequePreview", () => {
  it("drops a URL result that arrives after the render changed", async () => {
    const first = chequeOf([fieldOf("logo", [imageOp("logo", "old", null)])]);
    const second = chequeOf([fieldOf("logo", [imageOp("logo", "new", null)])]);
    const { container, rerender } = render(<ChequePreview render={first} />);
    rerender(<ChequePreview render={second} />);
    expect(pending.map((p) => p.renders[0])).toEqual([first, second]);

    const picture = () => container.querySelector<HTMLImageElement>("[data-field-render=logo] img");
    await act(async () => pending[1]!.resolve({ new: "blob:new" }));
    expect(picture()?.src).toBe("blob:new");
    await act(async () => pending[0]!.resolve({ old: "blob:old", new: "blob:stale" }));
    expect(picture()?.src).toBe("blob:new");
    expect(container.querySelector("[data-cheque-surface=preview]")).not.toBeNull();
  });
});
