import { describe, expect, it, vi } from "vitest";
import type { Quad } from "../../../app/scan/detect";
import { createWizardTemplate, type CreateTemplateDeps, type NewTemplateInput } from "./createTemplate";
import {
  backStep,
  followingSide,
  measuredSize,
  nextStep,
  quadProportion,
  scanPageSize,
  scanSourceKind,
  stepperClickable,
  stepperIndex,
  stepperTarget,
  wizardBlockReason,
  type BlockInput,
  type WizardStep,
} from "./wizardRules";

const rect = (w: number, h: number, x = 0, y = 0): Quad => [
  { x, y },
  { x: x + w, y },
  { x: x + w, y: y + h },
  { x, y: y + h },
];

describe("wizardBlockReason", () => {
  const sizeStep: BlockInput = { step: 3, bankChosen: true, otherBank: false, otherName: "", hasCorners: true, widthMm: 175, heightMm: 82, name: "Current" };
  it.each<[string, Partial<BlockInput>, string | null]>([
    ["no bank", { step: 0, bankChosen: false }, "bank"],
    ["a listed bank", { step: 0 }, null],
    ["'other' with a name of spaces", { step: 0, otherBank: true, otherName: "  " }, "otherName"],
    ["'other' with its name", { step: 0, otherBank: true, otherName: "Misr Co-op" }, null],
    ["no picture with corners", { step: 1, hasCorners: false }, "scan"],
    ["the corners step", { step: 2, hasCorners: false }, null],
    ["49.9 × 30", { widthMm: 49.9, heightMm: 30 }, "size"],
    ["50 × 29.9", { widthMm: 50, heightMm: 29.9 }, "size"],
    ["50 × 30", { widthMm: 50, heightMm: 30 }, null],
    ["400 × 300", { widthMm: 400, heightMm: 300 }, null],
    ["400.5 × 82", { widthMm: 400.5, heightMm: 82 }, "size"],
    ["175 × 300.5", { widthMm: 175, heightMm: 300.5 }, "size"],
    ["350 × 350 (a square followed)", { widthMm: 350, heightMm: 350 }, "size"],
    ["no width", { widthMm: null }, "size"],
    ["a width that is not a number", { widthMm: Number.NaN }, "size"],
    ["a name of spaces", { name: "   " }, "name"],
    ["size before name", { widthMm: 20, name: "" }, "size"],
  ])("%s", (_case, change, expected) => {
    expect(wizardBlockReason({ ...sizeStep, ...change })).toBe(expected);
  });
});

describe("moving between steps", () => {
  it.each<[WizardStep, boolean, WizardStep, WizardStep]>([
    // step, has picture, Next, Back
    [0, false, 1, 0],
    [1, false, 2, 0],
    [1, true, 2, 0],
    [2, true, 3, 1],
    [3, true, 3, 2],
    [3, false, 3, 1],
  ])("step %i, picture %s: Next %i, Back %i", (step, picture, next, back) => {
    expect(nextStep(step, picture)).toBe(next);
    expect(backStep(step, picture)).toBe(back);
  });

  it("the stepper shows bank and picture as one step and leads to the corners only with a picture", () => {
    expect([0, 1, 2, 3].map((step) => stepperIndex(step as WizardStep))).toEqual([0, 0, 1, 2]);
    expect(stepperTarget("cheque", true)).toBe(0);
    expect(stepperTarget("corners", true)).toBe(2);
    expect(stepperTarget("corners", false)).toBe(1);
    expect(stepperTarget("size", false)).toBe(3);
    expect(stepperTarget("fields", true)).toBe(3);
  });

  it.each<[WizardStep, boolean, boolean, string]>([
    // step, has picture, bank settled, the steps offered
    [0, false, false, ""],
    [0, false, true, "corners size fields"],
    [1, false, false, "cheque"],
    [1, false, true, "cheque size fields"],
    [2, true, true, "cheque size fields"],
    [3, true, true, "cheque corners"],
    [3, false, true, "cheque corners"],
  ])("step %i, picture %s, bank settled %s: the stepper offers '%s'", (step, hasPicture, bankSettled, offered) => {
    const ids = (["cheque", "corners", "size", "fields"] as const).filter((id) => stepperClickable(id, { step, hasPicture, bankSettled }));
    expect(ids.join(" ")).toBe(offered);
  });
});

describe("scanPageSize", () => {
  it.each<[string, number, number, number | null, { widthMm: number; heightMm: number; a4: boolean } | null]>([
    ["A4 portrait at 300 dpi", 2480, 3508, 25.4 / 300, { widthMm: 210, heightMm: 297, a4: true }],
    ["A4 landscape", 3508, 2480, 25.4 / 300, { widthMm: 297, heightMm: 210, a4: true }],
    ["3 mm over on both sides", 213, 300, 1, { widthMm: 213, heightMm: 300, a4: true }],
    ["3 mm under on both sides", 207, 294, 1, { widthMm: 207, heightMm: 294, a4: true }],
    ["213.1 mm wide is not A4", 2131, 2970, 0.1, { widthMm: 213.1, heightMm: 297, a4: false }],
    ["letter", 2159, 2794, 0.1, { widthMm: 215.9, heightMm: 279.4, a4: false }],
    ["no scale", 2480, 3508, null, null],
  ])("%s", (_case, w, h, scale, expected) => {
    expect(scanPageSize(w, h, scale)).toEqual(expected);
  });
});

describe("scanSourceKind", () => {
  it.each([
    [{ kind: "pdf", scaleSource: "pdf-page" }, "pdf"],
    [{ kind: "image", scaleSource: "image-dpi" }, "scan"],
    [{ kind: "image", scaleSource: null }, "photo"],
  ] as const)("%o → %s", (raster, expected) => {
    expect(scanSourceKind(raster)).toBe(expected);
  });
});

describe("sizes from the corners", () => {
  it("measures the longer opposite sides, each to 0.5 mm, and nothing without a scale", () => {
    // A skewed quad: top 1000 px, bottom 1010 px; left 470 px, right 468.
    const quad: Quad = [
      { x: 100, y: 100 },
      { x: 1100, y: 100 },
      { x: 1105, y: 568 },
      { x: 95, y: 570 },
    ];
    expect(measuredSize(quad, 0.1732)).toEqual({ widthMm: 175, heightMm: 81.5 });
    expect(measuredSize(rect(700, 328), 0.25)).toEqual({ widthMm: 175, heightMm: 82 });
    expect(measuredSize(rect(701, 329), 0.25)).toEqual({ widthMm: 175.5, heightMm: 82.5 });
    expect(measuredSize(rect(700, 328), null)).toBeNull();
  });

  it("follows the corners' proportion to 0.1 mm", () => {
    const twoToOne = quadProportion(rect(800, 400))!;
    expect(followingSide("width", 175, twoToOne)).toBe(87.5);
    expect(followingSide("height", 87.5, twoToOne)).toBe(175);
    expect(followingSide("width", 175, quadProportion(rect(700, 333))!)).toBe(83.3);
    expect(quadProportion(rect(0, 0))).toBeNull();
  });
});

describe("createWizardTemplate", () => {
  const input: NewTemplateInput = {
    name: "  Current account  ",
    bankName: "Arab Bank",
    bankColor: "#0b5c86",
    widthMm: 175,
    heightMm: 82,
    scan: { image: { width: 4, height: 2, data: new Uint8ClampedArray(32) }, corners: rect(4, 2) },
    ownImage: { bytes: new Uint8Array([1, 2]), ext: "png" },
  };

  function fakeDeps(failAt: "save" | "ownImage" | null) {
    const assets = new Map<string, unknown>();
    let next = 0;
    const deps: CreateTemplateDeps = {
      warp: vi.fn(async (_image, _quad, width, height) => ({ width, height, data: new Uint8ClampedArray(width * height * 4) })),
      encodeJpeg: async () => new Uint8Array([0xff, 0xd8, 0xff]),
      addAsset: vi.fn(async (file) => {
        if (failAt === "ownImage" && file.kind === "user_bank_image") throw new Error("disk full");
        const id = `asset-${++next}`;
        assets.set(id, file);
        return { id };
      }),
      removeAsset: vi.fn(async (id) => {
        assets.delete(id);
      }),
      saveTemplate: vi.fn(async (template) => {
        if (failAt === "save") throw new Error("database is locked");
        return template;
      }),
      clock: { newId: () => "tpl-1", nowIso: () => "2026-12-14T19:00:00.000Z" },
    };
    return { deps, assets };
  }

  it("stores the scan at 8 px a millimetre and the own image, then a template without fields", async () => {
    const { deps, assets } = fakeDeps(null);
    const saved = await createWizardTemplate(input, deps);
    expect(deps.warp).toHaveBeenCalledWith(input.scan!.image, input.scan!.corners, 1400, 656);
    expect([...assets.values()]).toMatchObject([
      { kind: "cheque_scan", ext: "jpg", wPx: 1400, hPx: 656 },
      { kind: "user_bank_image", ext: "png" },
    ]);
    expect(saved).toMatchObject({
      id: "tpl-1",
      name: "Current account",
      backgroundAssetId: "asset-1",
      userImageAssetId: "asset-2",
      userImageSourceAssetId: "asset-2",
      languages: "both",
      arabicDigits: "arabic",
      bankShape: "square",
      fields: [],
      keepClear: [{ x: 0, y: 66, w: 175, h: 16 }],
    });
  });

  it("caps the stored scan at 2400 px wide", async () => {
    const { deps } = fakeDeps(null);
    await createWizardTemplate({ ...input, widthMm: 400, heightMm: 100 }, deps);
    expect(deps.warp).toHaveBeenCalledWith(expect.anything(), expect.anything(), 2400, 600);
  });

  it.each([
    ["the save", "save", "database is locked"],
    ["the own image", "ownImage", "disk full"],
  ] as const)("removes every stored asset when %s fails", async (_case, failAt, message) => {
    const { deps, assets } = fakeDeps(failAt);
    await expect(createWizardTemplate(input, deps)).rejects.toThrow(message);
    expect(assets.size).toBe(0);
    expect(deps.removeAsset).toHaveBeenCalledWith("asset-1");
  });

  it("stores nothing for a template started without a scan or image", async () => {
    const { deps } = fakeDeps(null);
    const saved = await createWizardTemplate({ ...input, scan: null, ownImage: null, widthMm: 203, heightMm: 89 }, deps);
    expect(deps.addAsset).not.toHaveBeenCalled();
    expect(saved).toMatchObject({ backgroundAssetId: null, userImageAssetId: null, widthMm: 203, heightMm: 89 });
  });
});
