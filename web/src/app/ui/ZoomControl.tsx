import { Maximize, ZoomIn, ZoomOut } from "lucide-react";
import { useTranslation } from "react-i18next";
import { focusRingClass, joinClasses, transitionClass } from "../theme";
import { IconButton } from "./Button";
import { zoomStep } from "./zoom";

export interface ZoomControlProps {
  value: number;
  onChange: (value: number) => void;
  min?: number;
  max?: number;
  step?: number;
  zoomInLabel: string;
  zoomOutLabel: string;
  onFit?: () => void;
  fitLabel?: string;
}

/** Zoom out, the percentage (resets to 100 %), zoom in and, when given, fit. */
export function ZoomControl({ value, onChange, min = 0.25, max = 4, step = 0.1, zoomInLabel, zoomOutLabel, onFit, fitLabel }: ZoomControlProps) {
  const { t } = useTranslation();
  const change = (next: number) => {
    if (next !== value) onChange(next);
  };
  return (
    <div className="inline-flex items-center gap-0.5" data-zoom-control="">
      <IconButton icon={ZoomOut} label={zoomOutLabel} disabled={value <= min} onClick={() => change(zoomStep(value, -step, min, max))} data-zoom="out" />
      <button
        type="button"
        dir="ltr"
        onClick={() => change(zoomStep(1, 0, min, max))}
        aria-label={t("zoom.reset", { percent: Math.round(value * 100) })}
        data-zoom="reset"
        className={joinClasses("h-7 min-w-12 rounded px-1 font-mono text-xs text-fg-muted tabular-nums hover:bg-surface-2 hover:text-fg", transitionClass, focusRingClass)}
      >
        {`${Math.round(value * 100)}%`}
      </button>
      <IconButton icon={ZoomIn} label={zoomInLabel} disabled={value >= max} onClick={() => change(zoomStep(value, step, min, max))} data-zoom="in" />
      {onFit && <IconButton icon={Maximize} label={fitLabel ?? ""} onClick={onFit} data-zoom="fit" />}
    </div>
  );
}
