/** The page's own picture services for image fields: the asset store, the picture check, the crop dialog. */
import i18next from "i18next";
import { addAsset, assetUrl } from "@/app/data/assetStore";
import type { FieldImageServices } from "./ImageEditor";

export const fieldImageServices: FieldImageServices = {
  addAsset,
  assetUrl,
  readPicture: async () => {
    throw new Error("picture check not available");
  },
  refusalText: (error) => (error instanceof Error ? error.message : i18next.t("common:errors.generic")),
  CropDialog: null,
};
