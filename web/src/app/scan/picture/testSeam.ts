/**
 * Under test automation only, a picture file can be read as the picture screens read it, and its
 * size, scale and pixels checked, without a screen drawing it.
 */
import { decodeBase64 } from "../../platform/fs";
import { exposeTestSeam } from "../../platform/testSeam";
import { loadRaster } from "./raster";

export const PICTURE_TEST_SEAM = "__TALLYQUILL_PICTURE_TEST__";

export interface PixelAt {
  x: number;
  y: number;
}

export interface RasterSummary {
  width: number;
  height: number;
  kind: string;
  scaleSource: string | null;
  mmPerPx: number | null;
  /** RGBA of each sampled pixel. */
  samples: number[][];
}

export interface PictureTestSeam {
  /** Reads a picture file and answers its size, scale and the colour of the given pixels. */
  loadRaster(bytesBase64: string, name: string, type: string, samples: readonly PixelAt[]): Promise<RasterSummary>;
}

export function attachPictureTestSeam(): void {
  exposeTestSeam<PictureTestSeam>(PICTURE_TEST_SEAM, {
    async loadRaster(bytesBase64, name, type, samples) {
      const raster = await loadRaster(new File([decodeBase64(bytesBase64)], name, { type }));
      const { width, height, data } = raster.image;
      return {
        width,
        height,
        kind: raster.kind,
        scaleSource: raster.scaleSource,
        mmPerPx: raster.mmPerPx,
        samples: samples.map(({ x, y }) => Array.from({ length: 4 }, (_, c) => data[(y * width + x) * 4 + c] ?? -1)),
      };
    },
  });
}
