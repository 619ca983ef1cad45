export { uint16BE, uint32BE } from "./bytes";
export { jpegReachesItsEnd } from "./jpegEnd";
export { jpegOrientation, withUprightOrientation } from "./jpegOrientation";
export { redrawPicture, uprightTransform, type Matrix2d, type PictureBytes, type RedrawRequest } from "./redrawPicture";
export {
  createPictureSources,
  decodeImages,
  imageOps,
  loadImageForPdf,
  resolveImageUrls,
  resolvePrintImageUrls,
  tintedImageKey,
  type ImageUrlMap,
  type PictureSourceDeps,
  type PictureSources,
  type PrintImageUrls,
} from "./pictures";
export { EXIF_TIFF_OFFSET, isExifSegment, readTiffDirectory, walkJpegSegments, type JpegSegment, type TiffDirectory, type TiffEntry } from "./tiff";
export {
  decodedPixelSize,
  isJpegBytes,
  isPngBytes,
  pictureExtensionOf,
  PICTURE_FILE_TYPES,
  pictureFailureText,
  PictureFileError,
  pictureMimeType,
  readPictureFile,
  type AcceptedPicture,
  type DecodeSize,
  type PictureExtension,
  type PictureFileProblem,
  type PictureProblemTextKey,
} from "./pictureFile";
