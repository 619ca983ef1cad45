// Picture loading, the corner check and the cheque image dialog. The new-template wizard builds on these.
import { deferredDialog } from "../../ui/deferred";

export { ACCEPTED_PICTURE_TYPES, PICTURE_FILE_FILTERS, isAcceptedPictureFile, type ChequeImageDialogProps, type ChequeImageServices } from "./ChequeImageDialog";
/** The cheque image dialog, with the picture reading and detection it needs, loaded when first opened. */
export const ChequeImageDialog = deferredDialog(
  () => import("./ChequeImageDialog").then((module) => module.ChequeImageDialog),
  (props) => props.template !== null,
);
export { buildCornerCheck, detectionOutcome, doubtfulCorners, startQuad, type CornerCheck, type DetectionOutcome, type SnapTargets } from "./cornerCheck";
export { CornerEditor, type CornerEditorProps } from "./CornerEditor";
export { moveSide, snapPoint, SNAP_RADIUS_PX } from "./cornerGeometry";
export { readImageDpi, type ImageDpi } from "./imageDpi";
export { MAX_PICTURE_PIXELS, MAX_PICTURE_SIDE, pictureTypeOf, readPixelSize } from "./pictureFile";
export { downscaleRaster, encodeJpeg, loadRaster, PictureTooLargeError, TruncatedPictureError, UnsupportedPictureError, type Raster } from "./raster";
export { pictureReadFailureText } from "./readFailureText";
export { isPlausibleMmPerPx } from "./scale";
export { downscaleSize, mmPerPxForA4, quadSize, storedScanSize, straightenedSize } from "./sizes";
export { useChequePicture, withPlausibleScale, type ChequePicture, type ChequePictureServices, type PicturePhase, type ReadPicture } from "./useChequePicture";
