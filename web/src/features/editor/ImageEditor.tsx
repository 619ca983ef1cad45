/**
 * The picture of an image field (a stamp or a signature): choosing, cropping and removing it, its
 * opacity and ink colour. Pictures are stored as assets; a replaced or cropped-away picture is
 * kept, since an earlier state of the template (undo) or a printed cheque may still show it.
 */
import { useEffect, useState, type ComponentType } from "react";
import { useTranslation } from "react-i18next";
import type { AssetRecord } from "@/app/data/repos/assets";
import type { NewAssetFile } from "@/app/data/assetStore";
import { PictureFileError, type AcceptedPicture } from "@/app/images";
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
import { errorText } from "@/app/model/errorText";

/** What the picture controls need of the program; tests and the browser harness give their own. */
export interface FieldImageServices {
  addAsset(input: NewAssetFile): Promise<Pick<AssetRecord, "id">>;
  assetUrl(id: string): Promise<string | null>;
  /** Refuses (throws) anything that is not a PNG or JPEG picture that decodes. */
  readPicture(file: File): Promise<AcceptedPicture>;
  CropDialog: ComponentType<ImageCropDialogProps>;
}

export const ACCEPTED_IMAGE_TYPES = "image/png,image/jpeg";
const PREVIEW_PX = 64;

function currentImage(fieldId: string): ImageOptions | null {
  return editorStore.getState().template?.fields.find((field) => field.id === fieldId)?.image ?? null;
}

export function ImageEditor({ field, writer, services }: { field: Field; writer: FieldWriter; services: FieldImageServices }) {
  const { t } = useTranslation("editor");
  const image = field.image;
  const [url, setUrl] = useState<string | null>(null);
  const [sourceUrl, setSourceUrl] = useState<string | null>(null);
  const [cropping, setCropping] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const assetId = image?.assetId ?? null;
  const sourceId = image ? uncroppedAssetId(image) : null;

  useEffect(() => {
    let live = true;
    setUrl(null);
    if (assetId) void services.assetUrl(assetId).then((found) => live && setUrl(found));
    return () => {
      live = false;
    };
  }, [assetId, services]);

  useEffect(() => {
    let live = true;
    setSourceUrl(null);
    if (sourceId) void services.assetUrl(sourceId).then((found) => live && setSourceUrl(found));
    return () => {
      live = false;
    };
  }, [sourceId, services]);

  if (!image) return null;
  const kind = assetKindForLabels(field.label);

  const store = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (problem) {
      // A refused file says why in the user's words; anything else names what went wrong.
      if (problem instanceof PictureFileError) setError(t(problem.problem === "type" ? "common:errors.pictureType" : "common:errors.pictureDecode"));
      else setError(t("props.bankImageFailed", { message: errorText(problem) }));
    } finally {
      setBusy(false);
    }
  };

  const choose = (files: File[]) => {
    const file = files[0];
    if (!file) return;
    void store(async () => {
      const picture = await services.readPicture(file);
      const asset = await services.addAsset({ kind, bytes: picture.bytes, ext: picture.ext, wPx: picture.width, hPx: picture.height });
      // Read again: the field may have changed while the file was read.
      const now = currentImage(field.id);
      if (now) writer.patch(newPicturePatch(now, asset.id));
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
        accept={ACCEPTED_IMAGE_TYPES}
        browseLabel={assetId ? t("props.replaceImage") : t("props.chooseImage")}
        hint={t("props.imageHint")}
        disabled={busy}
        onFiles={choose}
      />
      {error && <NoticeBanner tone="danger" compact placement="inline" body={error} onDismiss={() => setError(null)} dismissLabel={t("common:actions.close")} />}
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
