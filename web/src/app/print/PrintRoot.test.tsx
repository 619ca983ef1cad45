// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { chequeOf, fieldOf, textOp } from "../cheque/testing/renders";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import { canChooseSystemPrinter } from "./platform";
import { createPrintDocumentStore, printDocumentStore, type PrintDocumentInput } from "./printDocument";
import { defaultPrinterProfile } from "./profiles";
import { PrintRoot } from "./PrintRoot";

const cheque = chequeOf([fieldOf("payee", [textOp("payee")])], 175, 80);
const doc = (changes: Partial<PrintDocumentInput> = {}): PrintDocumentInput => ({
  pages: [cheque],
  profile: defaultPrinterProfile(),
  imageUrls: {},
  ownedUrls: [],
  pageMarks: false,
  ...changes,
});

afterEach(() => {
  act(() => printDocumentStore.getState().clear());
  cleanup();
  document.getElementById("tallyquill-print-root")?.remove();
  delete window.__TALLYQUILL_INTERNALS__;
});

describe("printDocumentStore", () => {
  it("numbers documents from 1 and revokes the owned URLs of the one it replaces or clears", () => {
    const revoke = vi.fn();
    const store = createPrintDocumentStore(revoke);
    store.getState().show(doc({ ownedUrls: ["blob:a", "blob:b"] }));
    expect(store.getState().doc?.id).toBe(1);
    expect(revoke).not.toHaveBeenCalled();

    store.getState().show(doc({ ownedUrls: ["blob:c"], id: 40 }));
    expect(store.getState().doc?.id).toBe(2);
    expect(revoke.mock.calls.flat()).toEqual(["blob:a", "blob:b"]);

    store.getState().clear();
    expect(store.getState().doc).toBeNull();
    expect(revoke.mock.calls.flat()).toEqual(["blob:a", "blob:b", "blob:c"]);
    store.getState().clear();
    expect(revoke).toHaveBeenCalledTimes(3);
  });
});

const container = () => document.getElementById("tallyquill-print-root")!;

describe("PrintRoot", () => {
  it("makes its container once in the body and shows nothing without a document or pages", () => {
    const first = render(<PrintRoot />);
    expect(document.querySelectorAll("#tallyquill-print-root")).toHaveLength(1);
    expect(container().parentElement).toBe(document.body);
    act(() => printDocumentStore.getState().show(doc({ pages: [] })));
    expect(container().innerHTML).toBe("");
    first.unmount();
    render(<PrintRoot />);
    expect(document.querySelectorAll("#tallyquill-print-root")).toHaveLength(1);
  });

  it("draws one placed page per cheque with the page rule, and follows the shown document", () => {
    render(<PrintRoot />);
    const profile: PrinterProfile = { ...defaultPrinterProfile("Office"), rotation: 90 };
    act(() => printDocumentStore.getState().show(doc({ pages: [cheque, cheque, cheque], profile })));
    const shown = printDocumentStore.getState().doc!;
    expect(container().querySelector("style")?.textContent).toBe("@page { size: 210mm 297mm; margin: 0; }");
    expect(container().querySelector("[data-print-doc]")?.getAttribute("data-print-doc")).toBe(String(shown.id));
    const pages = container().querySelectorAll<HTMLElement>(".tq-print-page");
    expect(pages).toHaveLength(3);
    const { position, width, height, overflow } = pages[0]!.style;
    expect({ position, width, overflow }).toEqual({ position: "relative", width: "210mm", overflow: "hidden" });
    // jsdom writes the sum out: 297 mm is 1122.52 px.
    expect(height).toMatch(/^calc\((297mm - 2px|1120\.52px)\)$/);
    const placed = pages[0]!.firstElementChild as HTMLElement;
    const { left, top, transformOrigin } = placed.style;
    expect([placed.style.position, left, top, transformOrigin]).toEqual(["absolute", "0px", "0px", "0 0"]);
    expect(placed.style.transform).toBe("translate(145mm, 0mm) rotate(90deg) scale(1, 1)");
    expect(placed.querySelector(":scope > [data-cheque-surface=print]")).not.toBeNull();
    expect(container().querySelector("[data-page-marks]")).toBeNull();

    act(() => printDocumentStore.getState().show(doc()));
    expect(container().querySelectorAll(".tq-print-page")).toHaveLength(1);
    act(() => printDocumentStore.getState().clear());
    expect(container().innerHTML).toBe("");
  });

  it("wraps a page's surface in its correction only when the correction is not neutral", () => {
    render(<PrintRoot />);
    const adjustments = [
      { offsetXMm: 0, offsetYMm: 0, scaleX: 100, scaleY: 100 },
      { offsetXMm: 0.5, offsetYMm: 0, scaleX: 100, scaleY: 100 },
      null,
    ];
    act(() => printDocumentStore.getState().show(doc({ pages: [cheque, cheque, cheque], adjustments })));
    const pages = Array.from(container().querySelectorAll(".tq-print-page"));
    expect(pages.map((page) => page.querySelector("[data-print-adjustment]") !== null)).toEqual([false, true, false]);
    const wrapper = pages[1]!.querySelector<HTMLElement>("[data-print-adjustment]")!;
    expect(wrapper.style.transform).toBe("translate(0.5mm, 0mm) scale(1, 1)");
    expect(wrapper.style.transformOrigin).toBe("0 0");
    expect(wrapper.firstElementChild?.getAttribute("data-cheque-surface")).toBe("print");
  });

  it("draws the four corner marks of the alignment test 3 mm inside the page, strokes outside their boxes", () => {
    render(<PrintRoot />);
    act(() => printDocumentStore.getState().show(doc({ pageMarks: true })));
    const marks = container().querySelector<HTMLElement>("[data-page-marks]")!;
    expect(marks.getAttribute("data-page-marks")).toBe("210x297");
    expect(marks.previousElementSibling?.getAttribute("style")).toContain("transform");
    const corners = Array.from(marks.children as HTMLCollectionOf<HTMLElement>).map((mark) => ({
      left: mark.style.left,
      top: mark.style.top,
      size: `${mark.style.width} ${mark.style.height}`,
      boxSizing: mark.style.boxSizing,
      drawn: ["borderLeft", "borderRight", "borderTop", "borderBottom"].filter((side) => mark.style[side as "borderLeft"] !== ""),
    }));
    const stroke = (drawn: string[]) => ({ size: "6mm 6mm", boxSizing: "content-box", drawn });
    expect(corners).toEqual([
      { left: "3mm", top: "3mm", ...stroke(["borderLeft", "borderTop"]) },
      { left: "200.7mm", top: "3mm", ...stroke(["borderRight", "borderTop"]) },
      { left: "3mm", top: "287.7mm", ...stroke(["borderLeft", "borderBottom"]) },
      { left: "200.7mm", top: "287.7mm", ...stroke(["borderRight", "borderBottom"]) },
    ]);
    expect((marks.children[0] as HTMLElement).style.borderLeft).toMatch(/^0.3mm solid (#000000|rgb\(0, 0, 0\))$/);
  });

  it.each([
    ["linux", "210mm", "@page { size: 210mm 297mm; margin: 0; }", true],
    ["windows", "210mm", "@page { size: 210mm 297mm; margin: 0; }", true],
    ["macos", "792px", "@page { size: 210mm 297mm; }", false],
  ])("on a host that says %s: pages %s wide, and a system printer to choose: %s", (platform, width, rule, chooses) => {
    window.__TALLYQUILL_INTERNALS__ = { desktop: true, secret: "s", platform };
    render(<PrintRoot />);
    act(() => printDocumentStore.getState().show(doc()));
    expect(container().querySelector<HTMLElement>(".tq-print-page")!.style.width).toBe(width);
    expect(container().querySelector("style")?.textContent).toBe(rule);
    expect(canChooseSystemPrinter()).toBe(chooses);
  });

  it("lets no system printer be chosen in a plain browser", () => {
    expect(canChooseSystemPrinter()).toBe(false);
  });
});
