/**
 * The plain data that passes between the page and the extraction worker. Everything here survives
 * a structured clone, so the same values travel to a worker or stay on the page.
 */
import type { DetectionResult, Picture, Quad } from "../detect";

/** RGBA pixels, 8 bits a channel, rows top to bottom: what straightening produces. */
export interface Pixels {
  width: number;
  height: number;
  data: Uint8ClampedArray<ArrayBuffer>;
}

export interface ExtractDetectOptions {
  /** Millimetres per picture pixel, when the file tells it. */
  mmPerPx?: number | null;
}

export type ExtractRequest =
  | { type: "detect"; id: number; image: Picture; opts: ExtractDetectOptions }
  | { type: "warp"; id: number; image: Picture; quad: Quad; width: number; height: number };

export type ExtractResponse = { id: number; ok: true; result: DetectionResult | Pixels | null } | { id: number; ok: false; error: string };

/** Detection and straightening for one screen; `dispose` ends its worker. */
export interface Extractor {
  detect(picture: Picture, opts?: ExtractDetectOptions): Promise<DetectionResult | null>;
  warp(picture: Picture, quad: Quad, width: number, height: number): Promise<Pixels>;
  dispose(): void;
}
