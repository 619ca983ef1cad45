import { useRef, type KeyboardEvent, type PointerEvent } from "react";
import { disabledClass, focusRingClass, joinClasses, transitionClass } from "../theme";
import { bareInputClass, fieldFrame } from "./fieldClasses";
import { normalizeDigits } from "./numberText";
import { angleFieldText, angleFromPoint, normaliseAngle, parseAngleText } from "./rotation";
import { segmentClass, segmentGroupClass } from "./SegmentedControl";
import { useReportedText } from "./useReportedText";

export interface RotationDialProps {
  /** Degrees, clockwise from the top. */
  value: number;
  onChange: (degrees: number) => void;
  /** The number field's name. */
  label?: string;
  /** Names of the quick angles; the angle and "°" when not given. */
  quickLabel?: (angle: number) => string;
  disabled?: boolean;
  step?: number;
  snapDeg?: number;
  /** The dial's name; `label` when not given. */
  ariaLabel?: string;
  id?: string;
  name?: string;
}

const QUICK_ANGLES = [0, 90, 180, 270] as const;

/** An angle set by dragging a dial, typing it, the keys, or four quick buttons. */
export function RotationDial({ value, onChange, label, quickLabel, disabled = false, step = 0.5, snapDeg = 15, ariaLabel, id, name }: RotationDialProps) {
  const dial = useRef<HTMLDivElement | null>(null);
  const field = useReportedText(value, (angle) => String(angle));
  const current = normaliseAngle(value, step);

  const report = (angle: number) => {
    const next = normaliseAngle(angle, step);
    if (next !== value) onChange(next);
    return next;
  };
  const setFromKeys = (angle: number) => field.setText(String(report(angle)));

  const setFromPointer = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    let angle = angleFromPoint({ x: box.left + box.width / 2, y: box.top + box.height / 2 }, { x: event.clientX, y: event.clientY });
    if (event.shiftKey && snapDeg > 0) angle = Math.round(angle / snapDeg) * snapDeg;
    setFromKeys(angle);
  };

  const onDialKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (disabled) return;
    const delta = event.shiftKey ? snapDeg : step;
    let next: number | null = null;
    if (event.key === "ArrowRight" || event.key === "ArrowUp") next = current + delta;
    else if (event.key === "ArrowLeft" || event.key === "ArrowDown") next = current - delta;
    else if (event.key === "Home") next = 0;
    if (next === null) return;
    event.preventDefault();
    setFromKeys(next);
  };

  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    event.preventDefault();
    const delta = (event.shiftKey ? snapDeg : step) * (event.key === "ArrowUp" ? 1 : -1);
    setFromKeys(current + delta);
  };

  return (
    <div className="flex flex-wrap items-center gap-2">
      <div
        ref={dial}
        role="slider"
        tabIndex={disabled ? -1 : 0}
        aria-label={ariaLabel ?? label}
        aria-valuemin={0}
        aria-valuemax={360}
        aria-valuenow={current}
        aria-valuetext={`${current}°`}
        aria-disabled={disabled || undefined}
        data-rotation-dial=""
        className={joinClasses(
          "relative size-7 shrink-0 touch-none rounded-full border border-border-strong bg-raised hover:border-fg-subtle",
          transitionClass,
          focusRingClass,
          disabled && "pointer-events-none opacity-50",
        )}
        onKeyDown={onDialKey}
        onPointerDown={(event) => {
          if (disabled || event.button !== 0) return;
          event.currentTarget.setPointerCapture?.(event.pointerId);
          event.currentTarget.focus({ preventScroll: true });
          setFromPointer(event);
        }}
        onPointerMove={(event) => {
          if ((event.buttons & 1) === 1 && (event.currentTarget.hasPointerCapture?.(event.pointerId) ?? true)) setFromPointer(event);
        }}
      >
        <span
          aria-hidden="true"
          className="absolute top-1/2 left-1/2 block h-[42%] w-0.5 rounded-full bg-accent"
          style={{ transform: `translate(-50%, -100%) rotate(${current}deg)`, transformOrigin: "50% 100%" }}
        />
        <span aria-hidden="true" className="absolute top-1/2 left-1/2 size-1 -translate-x-1/2 -translate-y-1/2 rounded-full bg-fg-muted" />
      </div>
      <div className={fieldFrame({ disabled, className: "w-[4.5rem]" })} dir="ltr">
        <input
          id={id}
          name={name}
          type="text"
          inputMode="decimal"
          spellCheck={false}
          autoComplete="off"
          aria-label={label}
          disabled={disabled}
          value={field.text}
          className={joinClasses(bareInputClass, "font-mono tabular-nums")}
          onChange={(event) => {
            const text = angleFieldText(normalizeDigits(event.target.value));
            field.setText(text);
            const parsed = parseAngleText(text);
            if (parsed === null) return;
            const next = normaliseAngle(parsed, step);
            if (next !== value) {
              field.markReported(next);
              onChange(next);
            }
          }}
          onBlur={() => field.setText(String(current))}
          onKeyDown={onFieldKey}
        />
        <span aria-hidden="true" className="pe-2 text-sm text-fg-subtle">
          °
        </span>
      </div>
      <div className={segmentGroupClass("md")} dir="ltr">
        {QUICK_ANGLES.map((angle) => {
          const name = quickLabel?.(angle) ?? `${angle}°`;
          return (
            <button
              key={angle}
              type="button"
              aria-pressed={current === angle}
              aria-label={name}
              title={name}
              disabled={disabled}
              onClick={() => setFromKeys(angle)}
              className={joinClasses(segmentClass(current === angle, "md"), "min-w-8 font-mono tabular-nums")}
            >
              {angle}°
            </button>
          );
        })}
      </div>
    </div>
  );
}
