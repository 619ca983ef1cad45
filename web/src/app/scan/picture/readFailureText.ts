import type { Translate } from "../../print";
import { MAX_PICTURE_PIXELS, MAX_PICTURE_SIDE } from "./pictureFile";
import { PictureTooLargeError, TruncatedPictureError, UnsupportedPictureError } from "./raster";

/** What the user reads when a cheque picture could not be read, wherever it was chosen. */
export function pictureReadFailureText(translate: Translate, failure: unknown): string {
  if (failure instanceof UnsupportedPictureError) return translate("common:scanPicture.unsupported");
  const message =
    failure instanceof PictureTooLargeError
      ? translate("common:scanPicture.tooLarge", { width: failure.size.width, height: failure.size.height, side: MAX_PICTURE_SIDE, megapixels: MAX_PICTURE_PIXELS / 1e6 })
      : failure instanceof TruncatedPictureError
        ? translate("common:scanPicture.truncated")
        : failure instanceof Error
        ? failure.message
        : String(failure);
  return translate("common:scanPicture.readFailed", { message });
}
