/** The page's own picture services for image fields: the asset store, the picture check, the crop dialog. */
import { addAsset, assetUrl } from "@/app/data/assetStore";
import { readPictureFile } from "@/app/images";
import { ImageCropDialog } from "./ImageCropDialog";
import type { FieldImageServices } from "./ImageEditor";

export const fieldImageServices: FieldImageServices = {
  addAsset,
  assetUrl,
  readPicture: (file) => readPictureFile(file),
  CropDialog: ImageCropDialog,
};
