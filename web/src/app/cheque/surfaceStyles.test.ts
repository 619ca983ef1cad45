import { describe, expect, it } from "vitest";
import { crossingStyle, cssUrl, fieldGroupStyle, lineStyle, NO_ANCHOR, tintMaskStyle } from "./surfaceStyles";

describe("surface styles", () => {
  it("masks a tint with the picture in both the standard and the WebKit forms", () => {
    const style = tintMaskStyle("blob:x/1", "#1f3a93");
    expect(style).toMatchObject({ background: "#1f3a93", maskImage: 'url("blob:x/1")', WebkitMaskImage: 'url("blob:x/1")' });
    expect([style.maskSize, style.WebkitMaskSize, style.maskRepeat, style.WebkitMaskRepeat]).toEqual(["contain", "contain", "no-repeat", "no-repeat"]);
    expect([style.maskPosition, style.WebkitMaskPosition]).toEqual(["center", "center"]);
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

  it("leaves an unturned group without a transform", () => {
    const field = { fieldId: "f", rotation: 0, originX: 5, originY: 5, ops: [], text: "", overflow: false };
    expect(fieldGroupStyle(field, false)).toEqual({ position: "absolute", inset: 0, pointerEvents: "none" });
  });
});
