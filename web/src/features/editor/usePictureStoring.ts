/**
 * Storing a chosen or cropped picture as an asset, for an image field and for the bank tile: the
 * file's check, its asset, whether a store is running and what went wrong, in the user's words.
 */
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { AssetKind } from "@/app/data/repos/assets";
import type { NewAssetFile } from "@/app/data/assetStore";
import { pictureFailureText, type AcceptedPicture } from "@/app/images";
import { errorText } from "@/app/model/errorText";

export interface PictureStoreServices {
  addAsset(input: NewAssetFile): Promise<{ id: string }>;
  /** Refuses (throws) anything that is not a PNG or JPEG picture that decodes. */
  readPicture(file: File): Promise<AcceptedPicture>;
}

/** Stores a picture file as an asset of `kind` and gives its id; a refused file stores nothing. */
export async function storePictureFile(services: PictureStoreServices, file: File, kind: AssetKind): Promise<string> {
  const picture = await services.readPicture(file);
  const asset = await services.addAsset({ kind, bytes: picture.bytes, ext: picture.ext, wPx: picture.width, hPx: picture.height });
  return asset.id;
}

export interface PictureStoring {
  busy: boolean;
  /** Why the last store failed, or null. */
  error: string | null;
  dismissError(): void;
  /** Runs one store: marks it busy, clears the last error, and words the failure if it throws. */
  store(work: () => Promise<void>): Promise<void>;
}

export function usePictureStoring(): PictureStoring {
  const { t } = useTranslation("editor");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const store = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(
        pictureFailureText(
          failure,
          (key) => t(`common:${key}`),
          (other) => t("props.bankImageFailed", { message: errorText(other) }),
        ),
      );
    } finally {
      setBusy(false);
    }
  };

  return { busy, error, dismissError: () => setError(null), store };
}
