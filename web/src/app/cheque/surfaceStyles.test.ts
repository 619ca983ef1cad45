import { describe, expect, it } from "vitest";
import { crossingStyle, cssUrl, fieldGroupStyle, lineStyle, NO_ANCHOR, tintMaskStyle } from "./surfaceStyles";

describe("surface styles", () => {
  it("paints the tint through the whole picture, once, in both the standard and the WebKit forms", () => {
    const style: Record<string, unknown> = { ...tintMaskStyle('blob:x/"1', "#1f3a93") };
    expect(style.background).toBe("#1f3a93");
    expect(style.maskImage).toBe(cssUrl('blob:x/"1'));
    // The web view reads only the prefixed properties: each must say what the standard one says.
    const standard = Object.keys(style).filter((key) => key.startsWith("mask"));
    for (const key of standard) expect([key, style[`Webkit${key[0]!.toUpperCase()}${key.slice(1)}`]]).toEqual([key, style[key]]);
    expect(style.maskSize).toBe("contain");
    expect(style.maskRepeat).toBe("no-repeat");
  });

  it("keeps a URL inside its url() whatever it holds", () => {
    expect(cssUrl('a") red; x: url("b\\')).toBe('url("a\\22 ) red; x: url(\\22 b\\5c ")');
  });

  it("draws crossing rules of at most half the box each", () => {
    expect(crossingStyle(0.4, 4.8, "#000").borderTop).toBe("0.4mm solid #000");
    expect(crossingStyle(3, 4, "#000").borderBottom).toBe("2mm solid #000");
  });

  it("turns a line about its left middle by the segment's angle", () => {
    const line = { kind: "line", fieldId: "l", x1: 10, y1: 10, x2: 13, y2: 14, thickness: 0.4, color: "#000" } as const;
    expect(lineStyle(NO_ANCHOR, line)).toMatchObject({ left: "10mm", top: "9.8mm", width: "5mm", height: "0.4mm", transformOrigin: "0 50%" });
    expect(lineStyle(NO_ANCHOR, line).transform).toMatch(/^rotate\(53\.13\d*deg\)$/);
    expect(lineStyle(NO_ANCHOR, { ...line, y2: 10 }).transform).toBeUndefined();
  });

  it("turns a group about its origin, on the sheet or at its anchor, and leaves an unturned one alone", () => {
    const field = { fieldId: "f", rotation: 0, originX: 5, originY: 7, ops: [], text: "", overflow: false };
    expect(fieldGroupStyle(field, false).transform).toBeUndefined();
    expect(fieldGroupStyle({ ...field, rotation: 90 }, false)).toMatchObject({ transform: "rotate(90deg)", transformOrigin: "5mm 7mm" });
    // At its anchor the group is carried to the origin, then turned about it.
    expect(fieldGroupStyle({ ...field, rotation: 90 }, true)).toMatchObject({ transform: "translate(5mm, 7mm) rotate(90deg)", transformOrigin: "0 0" });
    expect(fieldGroupStyle(field, true).transform).toBe("translate(5mm, 7mm)");
    for (const anchored of [false, true]) expect(fieldGroupStyle(field, anchored).pointerEvents).toBe("none");
  });
});
