import { useEffect, useMemo, useRef } from "react";
import type { Picture } from "../detect";
import type { Box } from "./editorLayout";

interface PictureCanvasProps {
  image: Picture;
  /** Drawn into this box of an area-sized canvas. */
  box?: Box;
  area?: { width: number; height: number };
  /** Or: a canvas of the picture fitted into this size. */
  fitInto?: { width: number; height: number };
  dataPreview?: boolean;
}

/** Pixels shown on a canvas, scaled with smoothing. */
export function PictureCanvas({ image, box, area, fitInto, dataPreview }: PictureCanvasProps) {
  const ref = useRef<HTMLCanvasElement | null>(null);
  const source = usePictureCanvas(image);
  const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio || 1;
  const scale = fitInto ? Math.min(fitInto.width / image.width, fitInto.height / image.height) : 1;
  const cssWidth = fitInto ? Math.max(1, Math.round(image.width * scale)) : (area?.width ?? image.width);
  const cssHeight = fitInto ? Math.max(1, Math.round(image.height * scale)) : (area?.height ?? image.height);
  useEffect(() => {
    const canvas = ref.current;
    const context = canvas?.getContext("2d");
    if (!canvas || !context || !source) return;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, cssWidth, cssHeight);
    context.imageSmoothingQuality = "medium";
    if (box) context.drawImage(source, box.x, box.y, box.width, box.height);
    else context.drawImage(source, 0, 0, cssWidth, cssHeight);
  });
  return (
    <canvas
      ref={ref}
      data-preview={dataPreview ? `${image.width}x${image.height}` : undefined}
      width={Math.round(cssWidth * ratio)}
      height={Math.round(cssHeight * ratio)}
      aria-hidden="true"
      className={box ? "absolute inset-0" : undefined}
      // A fitted picture also yields to a narrower column, keeping its proportions.
      style={fitInto ? { width: cssWidth, maxWidth: "100%", height: "auto" } : { width: cssWidth, height: cssHeight }}
    />
  );
}

/** The picture on a canvas of its own, made once per picture, for drawing scaled. */
export function usePictureCanvas(image: Picture): HTMLCanvasElement | null {
  return useMemo(() => {
    if (typeof document === "undefined") return null;
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    if (!context) return null;
    context.putImageData(new ImageData(new Uint8ClampedArray(image.data), image.width, image.height), 0, 0);
    return canvas;
  }, [image]);
}
