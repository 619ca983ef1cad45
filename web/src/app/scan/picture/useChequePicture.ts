/**
 * The one road from a picked picture to the corner check, shared by the new-template wizard and the
 * cheque image dialog: the file is read, its scale kept only when plausible, the cheque detected in
 * the screen's extraction worker, a display copy made, and the corner check built; afterwards
 * straightened previews of the display copy follow the corners. The screen keeps its own state and
 * says, through `stale`, when a newer picture or its closing has made a step pointless.
 */
import { useEffect, useMemo, useRef } from "react";
import type { Quad } from "../detect";
import type { Extractor, Pixels } from "../extract";
import { buildCornerCheck, type CornerCheck } from "./cornerCheck";
import { downscaleRaster, type Raster } from "./raster";
import { isPlausibleMmPerPx } from "./scale";
import { PREVIEW_WIDTH, straightenedSize } from "./sizes";

export interface ChequePictureServices {
  loadRaster(file: File): Promise<Raster>;
  createExtractor(): Extractor;
}

export type PicturePhase = "reading" | "detecting";

/** A read picture with the corner check its detection gives. */
export interface ReadPicture {
  raster: Raster;
  check: CornerCheck;
}

/** The picture's scale counts only when it is plausible; otherwise the picture has none. */
export function withPlausibleScale(raster: Raster): Raster {
  const { width, height } = raster.image;
  return raster.mmPerPx !== null && isPlausibleMmPerPx(width, height, raster.mmPerPx) ? raster : { ...raster, mmPerPx: null, scaleSource: null };
}

interface DisplayCopy {
  image: Raster["image"];
  /** From full-size picture pixels to the copy's pixels. */
  scale: number;
}

export interface ChequePicture {
  /** The screen's extractor, made on first use. */
  extractor(): Extractor;
  /**
   * Reads, detects and builds the corner check; null when the step went stale on the way. Read
   * failures are thrown; a failed detection counts as no result.
   */
  read(file: File, steps: { stale: () => boolean; phase: (phase: PicturePhase) => void }): Promise<ReadPicture | null>;
  /** The display copy straightened by the corners, `width` pixels wide; null without a copy or a size. */
  straighten(quad: Quad, width: number): Promise<Pixels | null>;
  /** A preview `PREVIEW_WIDTH` pixels wide for `deliver`; only the newest one requested is delivered, failures are ignored. */
  preview(quad: Quad, deliver: (pixels: Pixels) => void): void;
  /** Drops the display copy and any preview on its way. */
  forget(): void;
  /** Also ends the extractor; the next step makes a new one. */
  close(): void;
}

export function useChequePicture(services: ChequePictureServices): ChequePicture {
  const extractor = useRef<Extractor | null>(null);
  const display = useRef<DisplayCopy | null>(null);
  const previewTicket = useRef(0);
  const servicesRef = useRef(services);
  servicesRef.current = services;

  useEffect(
    () => () => {
      previewTicket.current += 1;
      extractor.current?.dispose();
      extractor.current = null;
      display.current = null;
    },
    [],
  );

  return useMemo<ChequePicture>(() => {
    const getExtractor = () => (extractor.current ??= servicesRef.current.createExtractor());
    const forget = () => {
      display.current = null;
      previewTicket.current += 1;
    };
    const straighten = async (quad: Quad, width: number) => {
      const copy = display.current;
      const size = straightenedSize(quad, width);
      if (!copy || !size) return null;
      const scaled = quad.map((p) => ({ x: p.x * copy.scale, y: p.y * copy.scale })) as Quad;
      return getExtractor().warp(copy.image, scaled, size.width, size.height);
    };
    return {
      extractor: getExtractor,
      async read(file, { stale, phase }) {
        phase("reading");
        const raster = withPlausibleScale(await servicesRef.current.loadRaster(file));
        if (stale()) return null;
        phase("detecting");
        const result = await getExtractor()
          .detect(raster.image, { mmPerPx: raster.mmPerPx })
          .catch(() => null);
        if (stale()) return null;
        const copy = await downscaleRaster(raster.image);
        if (stale()) return null;
        display.current = copy;
        previewTicket.current += 1;
        return { raster, check: buildCornerCheck(raster, result) };
      },
      straighten,
      preview(quad, deliver) {
        if (!display.current || !straightenedSize(quad, PREVIEW_WIDTH)) return;
        const ticket = ++previewTicket.current;
        straighten(quad, PREVIEW_WIDTH)
          .then((pixels) => {
            if (pixels && ticket === previewTicket.current) deliver(pixels);
          })
          .catch(() => undefined);
      },
      forget,
      close() {
        forget();
        extractor.current?.dispose();
        extractor.current = null;
      },
    };
  }, []);
}
