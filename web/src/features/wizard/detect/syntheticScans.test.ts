// Detection of each class of synthetic scan, against the scans' true corners.
import { describe, expect, it } from "vitest";
import { detectCheque } from "./detectCheque";
import { asPicture, cornerErrorMm, makeScan, scanOptions, type ScanClassName, type ScanRequest } from "./testing/scanHarness";

const ALL_CORNERS = [0, 1, 2, 3];

describe("detectCheque on synthetic scans", () => {
  it.each([
    ["white-lid", { seed: 1 }],
    ["white-lid", { seed: 2, tiltDeg: 3 }],
    ["white-lid", { seed: 3, tiltDeg: -3 }],
    ["dark-lid", { seed: 1 }],
    ["dark-lid", { seed: 2 }],
    ["frame-shadow", { seed: 1 }],
    ["frame-shadow", { seed: 2 }],
  ] as [ScanClassName, ScanRequest][])("finds every corner of a %s scan %j within 1.5 mm, and its tilt", (kind, request) => {
    const scan = makeScan(kind, { ...request, dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(cornerErrorMm(scan, result?.quad ?? [])).toBeLessThan(1.5);
    expect(result?.unsure).toBe(false);
    const [tl, tr] = scan.corners ?? [];
    const tilt = (Math.atan2((tr?.y ?? 0) - (tl?.y ?? 0), (tr?.x ?? 0) - (tl?.x ?? 0)) * 180) / Math.PI;
    expect(Math.abs((result?.angleDeg ?? 99) - tilt)).toBeLessThan(0.1);
  });

  it("puts a cheque in the lower left corner of the glass on the picture's border", () => {
    const scan = makeScan("glass-corner", { dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    const [tl, , br, bl] = result?.quad ?? [];
    expect(result?.method).toBe("corner:bottom-left");
    // The nearer corner of each of those sides lies on the border.
    expect(Math.min(tl?.x ?? 1, bl?.x ?? 1)).toBe(0);
    expect(Math.max(bl?.y ?? 0, br?.y ?? 0)).toBe(scan.height);
    expect(cornerErrorMm(scan, result?.quad ?? [])).toBeLessThan(1.5);
  });

  it("takes a picture of the cheque alone as the whole picture", () => {
    const scan = makeScan("cheque-alone", { dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result).toMatchObject({ method: "full-image", confidence: 0.4, angleDeg: 0, unsure: false });
    expect(result?.quad).toEqual(scan.corners);
  });

  it("answers a blank page with the inset", () => {
    const scan = makeScan("blank", { dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result).toMatchObject({ method: "fallback:inset", confidence: 0.05, unsure: true, reasons: ["not-found"], doubtful: ALL_CORNERS });
  });

  it.each([
    [2, "guess:print"],
    [3, "floating+extended"],
  ])("says why it is unsure of a one-bit scan on a white lid (seed %d, %s)", (seed, method) => {
    const scan = makeScan("one-bit-white", { seed, dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result?.method).toBe(method);
    expect(result?.unsure).toBe(true);
    expect(result?.reasons.at(-1)).toBe("one-bit");
    expect(result?.doubtful).toEqual(ALL_CORNERS);
  });

  it("does not blame the one-bit storage when the lid is dark", () => {
    const scan = makeScan("one-bit-dark", { dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result?.reasons).not.toContain("one-bit");
  });

  it("keeps a 245 × 100 mm cheque's rectangle and takes 0.6 off its confidence for the size alone", () => {
    // On an A4 page lying on its side the scale guessed without one is the true scale, so the only
    // difference the given scale makes is the size penalty.
    const scan = makeScan("white-lid", { seed: 2, dpi: 100, chequeMm: { width: 245, height: 100 }, pageMm: { width: 297, height: 210 } });
    const withScale = detectCheque(asPicture(scan), scanOptions(scan));
    const without = detectCheque(asPicture(scan));
    expect(withScale?.method).toBe("floating");
    expect(cornerErrorMm(scan, withScale?.quad ?? [])).toBeLessThan(1.5);
    expect(withScale?.confidence).toBe(Math.round((without?.confidence ?? 0) * 0.6 * 100) / 100);
  });

  it.each(["salt-pepper", "photo"] as ScanClassName[])("gives the same result twice for a %s picture", (kind) => {
    const scan = makeScan(kind, { dpi: 100, photoSize: { width: 1000, height: 750 } });
    const picture = asPicture(scan);
    expect(detectCheque(picture, scanOptions(scan))).toEqual(detectCheque(picture, scanOptions(scan)));
  });
});
