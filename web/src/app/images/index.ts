export { jpegOrientation, withUprightOrientation } from "./jpegOrientation";
export { redrawPicture, type PictureBytes, type RedrawRequest } from "./redrawPicture";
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
