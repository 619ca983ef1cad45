import type { Field, Template } from "@/app/model/template";
import type { TemplatesRepo } from "@/app/data/repos";
import type { ImportPlanItem } from "./plan";

export interface ImportResult {
  added: number;
  replaced: number;
  skipped: number;
  failed: number;
  /** Image fields of the saved templates still waiting for a picture on this computer. */
  imagesToChoose: number;
  savedIds: string[];
}

/**
 * The imported layout in place of `old`: the old template keeps what never travels in a file (its
 * id, so its history, batches and printer corrections still point at it, its creation time, scan
 * and bank image), and a picture stays on an image field only when the file has a field of that id.
 */
function replacing(imported: Template, old: Template, name: string, now: Date): Template {
  const oldImages = new Map(
    old.fields.filter((field) => field.type === "image" && field.image?.assetId).map((field) => [field.id, field.image!]),
  );
  const fields = imported.fields.map((field): Field => {
    const kept = field.type === "image" && field.image ? oldImages.get(field.id) : undefined;
    if (!kept || !field.image) return field;
    return {
      ...field,
      image: { ...field.image, assetId: kept.assetId, sourceAssetId: kept.sourceAssetId, crop: kept.crop, cropShape: kept.cropShape },
    };
  });
  return {
    ...imported,
    name,
    fields,
    id: old.id,
    createdAt: old.createdAt,
    backgroundAssetId: old.backgroundAssetId,
    userImageAssetId: old.userImageAssetId,
    userImageSourceAssetId: old.userImageSourceAssetId,
    userImageCrop: old.userImageCrop,
    updatedAt: now.toISOString(),
  };
}

const imagesWaiting = (template: Template): number =>
  template.fields.filter((field) => field.type === "image" && !field.hidden && !field.image?.assetId).length;

/** Saves the plan item by item; a failed save is counted and the rest still go. Nothing is rolled back. */
export async function applyImport(
  plan: readonly ImportPlanItem[],
  repo: Pick<TemplatesRepo, "save">,
  now: Date,
): Promise<ImportResult> {
  const result: ImportResult = { added: 0, replaced: 0, skipped: 0, failed: 0, imagesToChoose: 0, savedIds: [] };
  for (const item of plan) {
    if (item.action === "skip") {
      result.skipped += 1;
      continue;
    }
    const imported = item.candidate.template;
    const template =
      item.action === "replace" && item.replaces ? replacing(imported, item.replaces, item.name, now) : { ...imported, name: item.name };
    try {
      const saved = await repo.save(template);
      result.savedIds.push(saved.id);
      if (item.action === "replace") result.replaced += 1;
      else result.added += 1;
      result.imagesToChoose += imagesWaiting(saved);
    } catch (error) {
      console.warn("transfer: an imported template could not be saved", error);
      result.failed += 1;
    }
  }
  return result;
}
