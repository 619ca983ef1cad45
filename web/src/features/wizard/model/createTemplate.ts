/**
 * Storing what the wizard gathered: the straightened scan and the own bank image as assets, then
 * a new template without fields. Nothing is left behind when any of it fails.
 */
import type { NewAssetFile } from "../../../app/data/assetStore";
import type { Clock } from "../../../app/data/repos/shared";
import { defaultKeepClear } from "../../../app/model/fields";
import { TEMPLATE_SCHEMA_VERSION, type Template } from "../../../app/model/template";
import type { Picture, Quad } from "../../../app/scan/detect";
import type { Pixels } from "../../../app/scan/extract";
import { storedScanSize } from "../../../app/scan/picture";

export interface NewTemplateInput {
  name: string;
  bankName: string;
  bankColor: string;
  widthMm: number;
  heightMm: number;
  /** The full picture and its confirmed corners. */
  scan: { image: Picture; corners: Quad } | null;
  /** Its extension read from its bytes. */
  ownImage: { bytes: Uint8Array; ext: string } | null;
}

export interface CreateTemplateDeps {
  warp(image: Picture, quad: Quad, width: number, height: number): Promise<Pixels>;
  encodeJpeg(pixels: Pixels): Promise<Uint8Array>;
  addAsset(input: NewAssetFile): Promise<{ id: string }>;
  removeAsset(id: string): Promise<void>;
  saveTemplate(template: Template): Promise<Template>;
  clock: Clock;
}

export async function createWizardTemplate(input: NewTemplateInput, deps: CreateTemplateDeps): Promise<Template> {
  const stored: string[] = [];
  try {
    let backgroundAssetId: string | null = null;
    if (input.scan) {
      const size = storedScanSize(input.widthMm, input.heightMm);
      const pixels = await deps.warp(input.scan.image, input.scan.corners, size.width, size.height);
      const bytes = await deps.encodeJpeg(pixels);
      const asset = await deps.addAsset({ kind: "cheque_scan", bytes, ext: "jpg", wPx: size.width, hPx: size.height });
      stored.push(asset.id);
      backgroundAssetId = asset.id;
    }
    let userImageAssetId: string | null = null;
    if (input.ownImage) {
      const asset = await deps.addAsset({ kind: "user_bank_image", bytes: input.ownImage.bytes, ext: input.ownImage.ext });
      stored.push(asset.id);
      userImageAssetId = asset.id;
    }
    const now = deps.clock.nowIso();
    const template: Template = {
      id: deps.clock.newId(),
      name: input.name.trim(),
      bankName: input.bankName,
      bankColor: input.bankColor,
      userImageAssetId,
      userImageSourceAssetId: userImageAssetId,
      userImageCrop: null,
      bankShape: "square",
      bankInitials: null,
      languages: "both",
      arabicDigits: "arabic",
      widthMm: input.widthMm,
      heightMm: input.heightMm,
      backgroundAssetId,
      keepClear: defaultKeepClear(input.widthMm, input.heightMm),
      fields: [],
      schemaVersion: TEMPLATE_SCHEMA_VERSION,
      createdAt: now,
      updatedAt: now,
    };
    return await deps.saveTemplate(template);
  } catch (error) {
    await Promise.all(stored.map((id) => deps.removeAsset(id).catch(() => undefined)));
    throw error;
  }
}
