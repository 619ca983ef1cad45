/**
 * The square crop tool of the bank tile picture and of image fields: the user moves and zooms the
 * picture behind a square (or round) frame; the result is a 512 px PNG and the square as
 * fractions of the picture, so the dialog can reopen on it.
 */
import { useEffect, useId, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CropRect, TileShape } from "@/app/model/template";
import { focusRingClass, joinClasses } from "@/app/theme";
import { Button, Modal, Slider, Spinner } from "@/app/ui";
import { clampView, coverScale, CROP_OUTPUT_PX, cropOfView, DEFAULT_FRAME_PX, initialView, MAX_CROP_ZOOM, MIN_CROP_ZOOM, type CropView, type PictureSize } from "./cropMath";

export interface CropResult {
  /** A 512 × 512 PNG. */
  bytes: Uint8Array;
  crop: CropRect;
  shape: TileShape;
}

export interface ImageCropDialogProps {
  open: boolean;
  /** The URL of the uncropped picture. */
  src: string | null;
  shape: TileShape;
  crop: CropRect | null;
  title: string;
  onClose: () => void;
  onDone: (result: CropResult) => void;
}

/** The frame's largest side. */
const FRAME_REM = 20;

/** Arrow keys on the frame move the picture by this much (Shift: five times as much). */
const KEY_STEP_PX = 4;

/** The crop drawn at 512 px; a circle leaves everything outside it transparent. */
export async function renderCrop(picture: CanvasImageSource & PictureSize, crop: CropRect, shape: TileShape): Promise<Uint8Array | null> {
  const canvas = document.createElement("canvas");
  canvas.width = CROP_OUTPUT_PX;
  canvas.height = CROP_OUTPUT_PX;
  const context = canvas.getContext("2d");
  if (!context) return null;
  context.imageSmoothingQuality = "high";
  context.drawImage(picture, crop.x * picture.width, crop.y * picture.height, crop.w * picture.width, crop.h * picture.height, 0, 0, CROP_OUTPUT_PX, CROP_OUTPUT_PX);
  if (shape === "circle") {
    context.globalCompositeOperation = "destination-in";
    context.beginPath();
    context.arc(CROP_OUTPUT_PX / 2, CROP_OUTPUT_PX / 2, CROP_OUTPUT_PX / 2, 0, Math.PI * 2);
    context.fill();
  }
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) return null;
  return new Uint8Array(await blob.arrayBuffer());
}

interface LoadedPicture {
  element: HTMLImageElement;
  width: number;
  height: number;
}

export function ImageCropDialog({ open, src, shape, crop, title, onClose, onDone }: ImageCropDialogProps) {
  const { t } = useTranslation("editor");
  const { t: common } = useTranslation();
  const [picture, setPicture] = useState<LoadedPicture | null>(null);
  const [view, setView] = useState<CropView>({ zoom: 1, offsetX: 0, offsetY: 0 });
  const [busy, setBusy] = useState(false);
  const [frame, setFrame] = useState(DEFAULT_FRAME_PX);
  const hintId = useId();
  const frameRef = useRef<HTMLDivElement | null>(null);
  const drag = useRef<{ pointer: number; x: number; y: number; start: CropView } | null>(null);
  // Each opening is a generation; a load or save of an earlier one is dropped.
  const generation = useRef(0);

  useEffect(() => {
    if (!open || !src) return;
    const mine = ++generation.current;
    setPicture(null);
    setBusy(false);
    const element = new Image();
    element.decoding = "async";
    element.onload = () => {
      if (mine !== generation.current) return;
      const size = { width: element.naturalWidth, height: element.naturalHeight };
      if (!(size.width > 0 && size.height > 0)) return;
      setPicture({ element, ...size });
    };
    element.src = src;
    return () => {
      generation.current += 1;
    };
  }, [open, src]);

  // Measured once the picture is there, so the frame is in the page.
  useEffect(() => {
    const element = frameRef.current;
    if (!element) return;
    const measure = () => {
      const width = element.parentElement?.clientWidth ?? 0;
      const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
      if (width > 0) setFrame(Math.floor(Math.min(FRAME_REM * rem, width)));
    };
    measure();
    if (typeof ResizeObserver !== "function" || !element.parentElement) return;
    const observer = new ResizeObserver(measure);
    observer.observe(element.parentElement);
    return () => observer.disconnect();
  }, [picture]);

  // A new picture, or a new frame size, starts from the stored crop.
  useEffect(() => {
    if (picture) setView(initialView(frame, picture, crop));
    // The crop is read when the picture arrives; later changes of the prop do not move the view.
  }, [picture, frame]);

  const setClamped = (next: CropView) => {
    if (picture) setView(clampView(frame, picture, next));
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (!picture || event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { pointer: event.pointerId, x: event.clientX, y: event.clientY, start: view };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointer !== event.pointerId) return;
    setClamped({ ...current.start, offsetX: current.start.offsetX + event.clientX - current.x, offsetY: current.start.offsetY + event.clientY - current.y });
  };
  const endDrag = (event: PointerEvent<HTMLDivElement>) => {
    if (drag.current?.pointer === event.pointerId) drag.current = null;
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = KEY_STEP_PX * (event.shiftKey ? 5 : 1);
    const moves: Record<string, [number, number]> = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    setClamped({ ...view, offsetX: view.offsetX + move[0], offsetY: view.offsetY + move[1] });
  };

  const save = async () => {
    if (!picture || busy) return;
    const mine = generation.current;
    setBusy(true);
    const result = cropOfView(frame, picture, view);
    const bytes = await renderCrop(picture.element, result, shape).catch(() => null);
    if (mine !== generation.current) return;
    setBusy(false);
    if (bytes) onDone({ bytes, crop: result, shape });
  };

  const scale = picture ? coverScale(frame, picture) * view.zoom : 1;
  const drawnW = picture ? picture.width * scale : 0;
  const drawnH = picture ? picture.height * scale : 0;
  const scrim = "rgb(var(--pw-scrim) / 0.45)";

  return (
    <Modal
      open={open}
      size="sm"
      title={title}
      onClose={() => (busy ? undefined : onClose())}
      footer={
        <>
          <Button onClick={onClose} disabled={busy}>
            {common("actions.cancel")}
          </Button>
          <Button variant="primary" onClick={() => void save()} loading={busy} disabled={!picture || busy} data-crop-save="">
            {t("props.cropSave")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col items-center gap-3" data-crop-dialog="">
        <div className="flex w-full justify-center">
          <div
            ref={frameRef}
            role="group"
            tabIndex={0}
            aria-label={t("props.cropFrame")}
            aria-describedby={hintId}
            dir="ltr"
            data-crop-frame=""
            data-crop-shape={shape}
            className={joinClasses("relative shrink-0 cursor-grab touch-none overflow-hidden rounded-md bg-surface-2 select-none active:cursor-grabbing", focusRingClass)}
            style={{ width: frame, height: frame }}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={endDrag}
            onPointerCancel={endDrag}
            onKeyDown={onKeyDown}
          >
            {picture ? (
              <img
                src={src ?? undefined}
                alt=""
                draggable={false}
                className="pointer-events-none absolute max-w-none"
                style={{ width: drawnW, height: drawnH, left: (frame - drawnW) / 2 + view.offsetX, top: (frame - drawnH) / 2 + view.offsetY }}
              />
            ) : (
              <span className="absolute inset-0 flex items-center justify-center">
                <Spinner />
              </span>
            )}
            <span
              aria-hidden="true"
              className="pointer-events-none absolute inset-0"
              style={{
                background: shape === "circle" ? `radial-gradient(circle closest-side, transparent calc(100% - 1px), ${scrim} 100%)` : undefined,
                boxShadow: `inset 0 0 0 1px ${scrim}`,
              }}
            />
          </div>
        </div>
        <label className="flex w-full items-center gap-2 text-xs font-medium text-fg-muted">
          <span className="shrink-0">{t("props.cropZoom")}</span>
          <Slider
            value={view.zoom}
            min={MIN_CROP_ZOOM}
            max={MAX_CROP_ZOOM}
            step={0.05}
            disabled={!picture}
            valueLabel={`${Math.round(view.zoom * 100)} %`}
            ariaLabel={t("props.cropZoom")}
            onChange={(zoom) => setClamped({ ...view, zoom })}
          />
        </label>
        <p id={hintId} className="m-0 text-xs text-fg-subtle">
          {t("props.cropHint")}
        </p>
      </div>
    </Modal>
  );
}
