/**
 * The picture of an image field (a stamp or a signature): choosing, cropping and removing it, its
 * opacity and ink colour. Pictures are stored as assets; a replaced or cropped-away picture is
 * kept, since an earlier state of the template (undo) or a printed cheque may still show it.
 */
import { useState, type ComponentType } from "react";
import { useTranslation } from "react-i18next";
import { PICTURE_FILE_TYPES } from "@/app/images";
import type { Field, ImageOptions } from "@/app/model/template";
import { Button, ColorInput, DropZone, FormField, NoticeBanner, Slider, Switch } from "@/app/ui";
import { editorStore } from "./editorStore";
import {
  assetKindForLabels,
  croppedPicturePatch,
  DEFAULT_INK,
  newPicturePatch,
  removedPicturePatch,
  uncroppedAssetId,
} from "./fieldPanelModel";
import type { CropResult, ImageCropDialogProps } from "./ImageCropDialog";
import type { FieldWriter } from "./panelControls";
import { INK_SWATCHES } from "./TextStyleSection";
import { useAssetUrl } from "./useEditorAssetUrls";
import { storePictureFile, usePictureStoring, type PictureStoreServices } from "./usePictureStoring";

/** What the picture controls need of the program; tests and the browser harness give their own. */
export interface FieldImageServices extends PictureStoreServices {
  assetUrl(id: string): Promise<string | null>;
  CropDialog: ComponentType<ImageCropDialogProps>;
}

const PREVIEW_PX = 64;

function currentImage(fieldId: string): ImageOptions | null {
  return editorStore.getState().template?.fields.find((field) => field.id === fieldId)?.image ?? null;
}

export function ImageEditor({ field, writer, services }: { field: Field; writer: FieldWriter; services: FieldImageServices }) {
  const { t } = useTranslation("editor");
  const image = field.image;
  const [cropping, setCropping] = useState(false);
  const { busy, error, dismissError, store } = usePictureStoring();
  const assetId = image?.assetId ?? null;
  const sourceId = image ? uncroppedAssetId(image) : null;

  const url = useAssetUrl(assetId, services.assetUrl);
  const sourceUrl = useAssetUrl(sourceId, services.assetUrl);

  if (!image) return null;
  const kind = assetKindForLabels(field.label);

  const choose = (files: File[]) => {
    const file = files[0];
    if (!file) return;
    void store(async () => {
      const stored = await storePictureFile(services, file, kind);
      // Read again: the field may have changed while the file was read.
      const now = currentImage(field.id);
      if (now) writer.patch(newPicturePatch(now, stored));
    });
  };

  const cropped = (result: CropResult) => {
    setCropping(false);
    void store(async () => {
      const asset = await services.addAsset({ kind, bytes: result.bytes, ext: "png" });
      const now = currentImage(field.id);
      if (now) writer.patch(croppedPicturePatch(now, asset.id, result.crop, result.shape));
    });
  };

  const CropDialog = services.CropDialog;
  const tint = image.tint;

  return (
    <div className="flex flex-col gap-3">
      {assetId && (
        <div className="flex items-center gap-3">
          <div
            className="grid shrink-0 place-items-center overflow-hidden rounded border border-border bg-surface-2"
            style={{ width: PREVIEW_PX, height: PREVIEW_PX }}
            data-image-preview=""
          >
            {url && <img src={url} alt="" className="max-h-full max-w-full object-contain" />}
          </div>
          <div className="flex flex-wrap gap-1.5">
            <Button size="sm" variant="secondary" id={writer.id("crop")} disabled={!sourceUrl || busy} onClick={() => setCropping(true)}>
              {t("props.crop")}
            </Button>
            <Button size="sm" variant="secondary" id={writer.id("remove-image")} onClick={() => writer.patch(removedPicturePatch(image))}>
              {t("props.removeImage")}
            </Button>
          </div>
        </div>
      )}
      <DropZone
        id={writer.id("image")}
        accept={PICTURE_FILE_TYPES}
        browseLabel={assetId ? t("props.replaceImage") : t("props.chooseImage")}
        hint={t("props.imageHint")}
        disabled={busy}
        onFiles={choose}
      />
      {error && <NoticeBanner tone="danger" compact placement="inline" body={error} onDismiss={dismissError} dismissLabel={t("common:actions.close")} />}
      <FormField label={t("props.opacity")} htmlFor={writer.id("opacity")}>
        <Slider
          id={writer.id("opacity")}
          min={0.1}
          max={1}
          step={0.05}
          value={image.opacity}
          valueLabel={`${Math.round(image.opacity * 100)}%`}
          onChange={(opacity) => writer.patch({ image: { ...image, opacity } }, "opacity")}
        />
      </FormField>
      <Switch id={writer.id("ink")} label={t("fieldPanel.image.ink")} checked={tint !== null} onChange={(on) => writer.patch({ image: { ...image, tint: on ? DEFAULT_INK : null } })} />
      {tint !== null && (
        <FormField label={t("props.tintColor")} htmlFor={writer.id("tint")}>
          <ColorInput id={writer.id("tint")} ariaLabel={t("props.tintColor")} value={tint.toLowerCase()} swatches={INK_SWATCHES} onChange={(next) => writer.patch({ image: { ...image, tint: next } }, "tint")} />
        </FormField>
      )}
      {sourceUrl && (
        <CropDialog
          open={cropping}
          src={sourceUrl}
          shape={image.cropShape ?? "square"}
          crop={image.crop}
          title={t("props.cropTitle")}
          onClose={() => setCropping(false)}
          onDone={cropped}
        />
      )}
    </div>
  );
}
