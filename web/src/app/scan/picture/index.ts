// Picture loading, the corner check and the cheque image dialog. The new-template wizard builds on these.
export { ACCEPTED_PICTURE_TYPES, ChequeImageDialog, PICTURE_FILE_FILTERS, isAcceptedPictureFile, type ChequeImageDialogProps, type ChequeImageServices } from "./ChequeImageDialog";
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
