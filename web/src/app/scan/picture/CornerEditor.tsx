/**
 * The corner check: the picture with the four corners of the cheque, dragged with the mouse or
 * nudged with the keys, snapping to the edges detection found.
 */
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useTranslation } from "react-i18next";
import { focusRingClass, joinClasses } from "../../theme";
import { CORNER_IDS, type Picture, type Point, type Quad, type Segment } from "../detect";
import { clampPoint, moveSide, SNAP_RADIUS_PX, snapPoint, snapTargets } from "./cornerGeometry";
import { badgePlacement, editorFit, loupePlacement, sideAngle, type Box } from "./editorLayout";
import { PictureCanvas, usePictureCanvas } from "./PictureCanvas";

export interface CornerEditorProps {
  image: Picture;
  quad: Quad;
  onChange: (quad: Quad) => void;
  onRelease: (quad: Quad) => void;
  onConfirm: () => void;
  doubtful: readonly number[];
  targets: { corners: readonly Point[]; edges: readonly Segment[] };
  preview: Picture | null;
}

const SIDE_IDS = ["top", "right", "bottom", "left"] as const;
const DEFAULT_AREA = { width: 800, height: 480 };
const FLASH_MS = 1200;
const KEY_RELEASE_MS = 350;
const LOUPE = 124;
const PREVIEW_BOX = { width: 168, height: 96 };

interface Drag {
  kind: "corner" | "side";
  index: number;
  pointerId: number;
  /** Corner: grab offset in picture pixels; side: the pointer's last picture position. */
  grab: Point;
  announced: boolean;
}

const round1 = (value: number) => Math.round(value * 10) / 10;

export function CornerEditor({ image, quad, onChange, onRelease, onConfirm, doubtful, targets, preview }: CornerEditorProps) {
  const { t } = useTranslation();
  const areaRef = useRef<HTMLDivElement | null>(null);
  const [area, setArea] = useState(DEFAULT_AREA);
  const [touched, setTouched] = useState<ReadonlySet<number>>(new Set());
  const [active, setActive] = useState<number | null>(null);
  const [loupeCorner, setLoupeCorner] = useState<number | null>(null);
  const [snapped, setSnapped] = useState<{ corner: number; at: number } | null>(null);
  const [announcement, setAnnouncement] = useState("");
  const drag = useRef<Drag | null>(null);
  const quadRef = useRef(quad);
  quadRef.current = quad;
  const lastSnap = useRef<Point | null>(null);
  const timers = useRef<{ loupe?: number; badge?: number; release?: number }>({});

  useLayoutEffect(() => {
    const element = areaRef.current;
    if (!element || typeof ResizeObserver !== "function") return;
    const measure = () => {
      if (element.clientWidth > 0 && element.clientHeight > 0) setArea({ width: element.clientWidth, height: element.clientHeight });
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      window.clearTimeout(pending.loupe);
      window.clearTimeout(pending.badge);
      window.clearTimeout(pending.release);
    };
  }, []);

  const fit = editorFit(area, image);
  const toScreen = useCallback((p: Point) => ({ x: fit.offsetX + p.x * fit.scale, y: fit.offsetY + p.y * fit.scale }), [fit.offsetX, fit.offsetY, fit.scale]);
  const toPicture = (x: number, y: number) => ({ x: (x - fit.offsetX) / fit.scale, y: (y - fit.offsetY) / fit.scale });
  const allTargets = useMemo(() => snapTargets(targets, image.width, image.height), [targets, image.width, image.height]);

  const markTouched = (...indices: number[]) =>
    setTouched((before) => (indices.every((i) => before.has(i)) ? before : new Set([...before, ...indices])));

  const flashLoupe = (corner: number) => {
    setLoupeCorner(corner);
    window.clearTimeout(timers.current.loupe);
    timers.current.loupe = window.setTimeout(() => setLoupeCorner(null), FLASH_MS);
  };

  const pointerPosition = (event: PointerEvent) => {
    const box = areaRef.current!.getBoundingClientRect();
    return toPicture(event.clientX - box.left, event.clientY - box.top);
  };

  const startDrag = (kind: Drag["kind"], index: number) => (event: PointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.focus();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const at = pointerPosition(event);
    const corner = quadRef.current[index]!;
    drag.current = { kind, index, pointerId: event.pointerId, grab: kind === "corner" ? { x: corner.x - at.x, y: corner.y - at.y } : at, announced: false };
    lastSnap.current = null;
    if (kind === "corner") {
      markTouched(index);
      setActive(index);
      setLoupeCorner(index);
      window.clearTimeout(timers.current.loupe);
    } else markTouched(index, (index + 1) % 4);
  };

  const onPointerMove = (event: PointerEvent<HTMLButtonElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    const at = pointerPosition(event);
    if (current.kind === "side") {
      const delta = { x: at.x - current.grab.x, y: at.y - current.grab.y };
      current.grab = at;
      onChange(moveSide(quadRef.current, current.index, delta, image.width, image.height));
      return;
    }
    let point = { x: at.x + current.grab.x, y: at.y + current.grab.y };
    let snappedTo: Point | null = null;
    if (!event.altKey) {
      const result = snapPoint(point, allTargets.corners, allTargets.edges, SNAP_RADIUS_PX / fit.scale);
      point = result.point;
      snappedTo = result.corner ?? (result.edge ? result.point : null);
    }
    if (snappedTo && (!lastSnap.current || lastSnap.current.x !== snappedTo.x || lastSnap.current.y !== snappedTo.y)) {
      setSnapped({ corner: current.index, at: Date.now() });
      window.clearTimeout(timers.current.badge);
      timers.current.badge = window.setTimeout(() => setSnapped(null), FLASH_MS);
      if (!current.announced) {
        current.announced = true;
        setAnnouncement(t("cornerEditor.snapped"));
      }
    } else if (!snappedTo) setSnapped(null);
    lastSnap.current = snappedTo;
    const next = quadRef.current.map((p) => ({ ...p })) as Quad;
    next[current.index] = clampPoint(point, image.width, image.height);
    onChange(next);
  };

  const endDrag = (event: PointerEvent<HTMLButtonElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    drag.current = null;
    setActive(null);
    setLoupeCorner(null);
    onRelease(quadRef.current);
  };

  const scheduleRelease = () => {
    window.clearTimeout(timers.current.release);
    timers.current.release = window.setTimeout(() => onRelease(quadRef.current), KEY_RELEASE_MS);
  };

  const onCornerKey = (index: number) => (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      onConfirm();
      return;
    }
    const step = (event.shiftKey ? 10 : 1) / fit.scale;
    const moves: Record<string, Point> = { ArrowLeft: { x: -step, y: 0 }, ArrowRight: { x: step, y: 0 }, ArrowUp: { x: 0, y: -step }, ArrowDown: { x: 0, y: step } };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    const next = quadRef.current.map((p) => ({ ...p })) as Quad;
    next[index] = clampPoint({ x: next[index]!.x + move.x, y: next[index]!.y + move.y }, image.width, image.height);
    markTouched(index);
    flashLoupe(index);
    onChange(next);
    scheduleRelease();
  };

  const onSideKey = (index: number) => (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      onConfirm();
      return;
    }
    const step = (event.shiftKey ? 10 : 1) / fit.scale;
    const across: Record<string, Point> =
      index % 2 === 0 ? { ArrowUp: { x: 0, y: -step }, ArrowDown: { x: 0, y: step } } : { ArrowLeft: { x: -step, y: 0 }, ArrowRight: { x: step, y: 0 } };
    const move = across[event.key];
    if (!move) return;
    event.preventDefault();
    markTouched(index, (index + 1) % 4);
    onChange(moveSide(quadRef.current, index, move, image.width, image.height));
    scheduleRelease();
  };

  const screen = quad.map(toScreen);
  const outline = screen.map((p) => `${round1(p.x)},${round1(p.y)}`).join(" ");
  const scrim = `M0,0H${area.width}V${area.height}H0Z M${screen.map((p) => `${round1(p.x)},${round1(p.y)}`).join(" L")}Z`;
  const centre = { x: screen.reduce((s, p) => s + p.x, 0) / 4, y: screen.reduce((s, p) => s + p.y, 0) / 4 };
  const loupe = loupeCorner === null ? null : loupePlacement(screen[loupeCorner]!, centre, area, LOUPE);
  const loupeBox: Box | null = loupe ? { x: loupe.x - LOUPE / 2, y: loupe.y - LOUPE / 2, width: LOUPE, height: LOUPE } : null;
  const badge = snapped ? badgePlacement(screen[snapped.corner]!, area, { width: 150, height: 24 }, loupeBox) : null;
  const snappedSides = snapped ? [(snapped.corner + 3) % 4, snapped.corner] : [];

  return (
    <div className="flex flex-wrap items-start gap-3">
      <div
        ref={areaRef}
        dir="ltr"
        data-screen-only="true"
        data-corner-editor=""
        role="group"
        aria-label={t("cornerEditor.area")}
        className="relative h-[26rem] min-w-0 flex-1 basis-[28rem] touch-none select-none overflow-hidden rounded-lg border border-border bg-surface-2"
      >
        <PictureCanvas image={image} box={{ x: fit.offsetX, y: fit.offsetY, width: image.width * fit.scale, height: image.height * fit.scale }} area={area} />
        <svg className="pointer-events-none absolute inset-0" width={area.width} height={area.height} aria-hidden="true">
          <path d={scrim} fillRule="evenodd" fill="black" opacity={0.42} />
          {snappedSides.map((side) => (
            <line key={side} x1={screen[side]!.x} y1={screen[side]!.y} x2={screen[(side + 1) % 4]!.x} y2={screen[(side + 1) % 4]!.y} className="stroke-accent" strokeWidth={5} />
          ))}
          <polygon points={outline} fill="none" className="stroke-accent" strokeWidth={2} />
          {doubtful.filter((i) => !touched.has(i)).map((i) => (
            <circle key={i} data-doubtful-ring={CORNER_IDS[i]} cx={screen[i]!.x} cy={screen[i]!.y} r={16} fill="none" className="stroke-warning" strokeWidth={2} strokeDasharray="4 3" />
          ))}
          {active !== null && <circle cx={screen[active]!.x} cy={screen[active]!.y} r={14} className="fill-accent" opacity={0.25} />}
          {loupe && (
            <line
              x1={loupe.x + ((screen[loupeCorner!]!.x - loupe.x) * 65) / Math.max(1, loupe.distance)}
              y1={loupe.y + ((screen[loupeCorner!]!.y - loupe.y) * 65) / Math.max(1, loupe.distance)}
              x2={screen[loupeCorner!]!.x - ((screen[loupeCorner!]!.x - loupe.x) * 12) / Math.max(1, loupe.distance)}
              y2={screen[loupeCorner!]!.y - ((screen[loupeCorner!]!.y - loupe.y) * 12) / Math.max(1, loupe.distance)}
              className="stroke-fg"
              strokeWidth={1}
              strokeDasharray="3 3"
            />
          )}
        </svg>
        {loupe && <Loupe image={image} corner={quad[loupeCorner!]!} quad={quad} centre={loupe} size={LOUPE} zoom={fit.scale * 3} />}
        {SIDE_IDS.map((id, i) => {
          const a = screen[i]!;
          const b = screen[(i + 1) % 4]!;
          const angle = sideAngle(a, b);
          return (
            <button
              key={id}
              type="button"
              data-side={id}
              data-axis="x"
              aria-label={t(`cornerEditor.sides.${id}`)}
              className={joinClasses("absolute h-2.5 w-8 rounded-full border border-white bg-accent shadow", focusRingClass, Math.abs(angle) > 45 ? "cursor-ew-resize" : "cursor-ns-resize")}
              style={{ left: (a.x + b.x) / 2 - 16, top: (a.y + b.y) / 2 - 5, transform: `rotate(${angle}deg)` }}
              onPointerDown={startDrag("side", i)}
              onPointerMove={onPointerMove}
              onPointerUp={endDrag}
              onPointerCancel={endDrag}
              onKeyDown={onSideKey(i)}
            />
          );
        })}
        {CORNER_IDS.map((id, i) => (
          <button
            key={id}
            type="button"
            data-corner={id}
            data-active={active === i || undefined}
            aria-label={t(`cornerEditor.corners.${id}`)}
            className={joinClasses("absolute size-5 cursor-grab rounded-full border-2 border-white bg-accent shadow", focusRingClass)}
            style={{ left: screen[i]!.x - 10, top: screen[i]!.y - 10 }}
            onPointerDown={startDrag("corner", i)}
            onPointerMove={onPointerMove}
            onPointerUp={endDrag}
            onPointerCancel={endDrag}
            onKeyDown={onCornerKey(i)}
            onBlur={() => setLoupeCorner((shown) => (shown === i && drag.current === null ? null : shown))}
          />
        ))}
        {badge && (
          <div data-snap-badge="" className="pointer-events-none absolute whitespace-nowrap rounded-full bg-fg px-2 py-0.5 text-xs text-surface" style={{ left: badge.x, top: badge.y, width: 150 }}>
            <bdi>{t("cornerEditor.snapped")}</bdi>
          </div>
        )}
        <div className="sr-only" role="status" aria-live="polite">
          {announcement}
        </div>
      </div>
      <figure className="flex w-[168px] flex-col gap-1">
        <div className="flex h-[96px] w-[168px] items-center justify-center overflow-hidden rounded border border-border bg-surface-2">
          {preview && <PictureCanvas image={preview} fitInto={PREVIEW_BOX} dataPreview />}
        </div>
        <figcaption className="text-xs text-fg-subtle">{t("cornerEditor.preview")}</figcaption>
      </figure>
    </div>
  );
}

function Loupe({ image, corner, quad, centre, size, zoom }: { image: Picture; corner: Point; quad: Quad; centre: Point; size: number; zoom: number }) {
  const ref = useRef<HTMLCanvasElement | null>(null);
  const source = usePictureCanvas(image);
  useEffect(() => {
    const canvas = ref.current;
    const context = canvas?.getContext("2d");
    if (!canvas || !context || !source) return;
    context.clearRect(0, 0, size, size);
    context.imageSmoothingEnabled = zoom < 4;
    context.save();
    context.translate(size / 2, size / 2);
    context.scale(zoom, zoom);
    context.translate(-corner.x, -corner.y);
    context.drawImage(source, 0, 0);
    context.beginPath();
    quad.forEach((p, i) => (i === 0 ? context.moveTo(p.x, p.y) : context.lineTo(p.x, p.y)));
    context.closePath();
    context.restore();
    context.lineWidth = 1.5;
    context.strokeStyle = "#2563eb";
    context.stroke();
    context.strokeStyle = "#000000";
    context.beginPath();
    context.moveTo(size / 2 - 8, size / 2);
    context.lineTo(size / 2 + 8, size / 2);
    context.moveTo(size / 2, size / 2 - 8);
    context.lineTo(size / 2, size / 2 + 8);
    context.stroke();
  });
  return (
    <canvas
      ref={ref}
      data-loupe=""
      width={size}
      height={size}
      aria-hidden="true"
      className="pointer-events-none absolute rounded-full border-2 border-white shadow-lg"
      style={{ left: centre.x - size / 2, top: centre.y - size / 2 }}
    />
  );
}
