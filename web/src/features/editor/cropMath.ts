/**
 * The square crop of a picture: the frame is V px square and the picture covers it at zoom 1; the
 * user zooms (1 to 4) and moves the picture, never far enough to uncover the frame. A crop is
 * stored as fractions of the picture, so it survives the picture being shown at another size.
 */
import type { CropRect } from "@/app/model/template";
import { clampNumber } from "@/app/ui/numberText";

export const MIN_CROP_ZOOM = 1;
export const MAX_CROP_ZOOM = 4;
/** The frame's side before the dialog can be measured (20 rem). */
export const DEFAULT_FRAME_PX = 320;
/** The side of the stored picture. */
export const CROP_OUTPUT_PX = 512;

export interface PictureSize {
  width: number;
  height: number;
}

export interface CropView {
  zoom: number;
  offsetX: number;
  offsetY: number;
}

/** The scale at which the picture just covers the frame. */
export const coverScale = (frame: number, picture: PictureSize) => Math.max(frame / picture.width, frame / picture.height);

/** Offsets kept so that the drawn picture still covers the frame on each axis. */
export function clampView(frame: number, picture: PictureSize, view: CropView): CropView {
  const zoom = clampNumber(view.zoom, MIN_CROP_ZOOM, MAX_CROP_ZOOM);
  const scale = coverScale(frame, picture) * zoom;
  const limitX = Math.max(0, (picture.width * scale - frame) / 2);
  const limitY = Math.max(0, (picture.height * scale - frame) / 2);
  return { zoom, offsetX: clampNumber(view.offsetX, -limitX, limitX) + 0, offsetY: clampNumber(view.offsetY, -limitY, limitY) + 0 };
}

/**
 * Where the dialog opens: centred on the stored crop, at the zoom that fills the frame with it;
 * without a crop, the whole picture at zoom 1. The offset is measured at the scale the picture is
 * drawn at, so a crop whose zoom had to be clamped is still centred.
 */
export function initialView(frame: number, picture: PictureSize, crop: CropRect | null): CropView {
  if (!crop || !(crop.w > 0)) return { zoom: MIN_CROP_ZOOM, offsetX: 0, offsetY: 0 };
  const cover = coverScale(frame, picture);
  const k = frame / (crop.w * picture.width);
  const zoom = clampNumber(k / cover, MIN_CROP_ZOOM, MAX_CROP_ZOOM);
  const a = picture.width * cover * zoom;
  const b = picture.height * cover * zoom;
  return clampView(frame, picture, {
    zoom,
    offsetX: a / 2 - (crop.x + crop.w / 2) * a,
    offsetY: b / 2 - (crop.y + crop.h / 2) * b,
  });
}

/** The square the frame shows, as fractions of the picture. */
export function cropOfView(frame: number, picture: PictureSize, view: CropView): CropRect {
  const scale = coverScale(frame, picture) * view.zoom;
  const side = frame / scale;
  return {
    x: clampNumber((picture.width / 2 - view.offsetX / scale - side / 2) / picture.width, 0, 1),
    y: clampNumber((picture.height / 2 - view.offsetY / scale - side / 2) / picture.height, 0, 1),
    w: Math.min(1, side / picture.width),
    h: Math.min(1, side / picture.height),
  };
}
