/**
 * A box as wide as its container that shows a cheque-sized child scaled to fit that width.
 */
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { mm } from "./surfaceStyles";

/** CSS pixels per millimetre at 96 pixels per inch. */
export const PX_PER_MM = 96 / 25.4;

export const MIN_CHEQUE_SCALE = 0.1;

/** The scale that fits a cheque `widthMm` wide into `containerPx`, kept between 0.1 and `maxScale`. */
export function chequeScale(containerPx: number, widthMm: number, maxScale: number): number {
  const fit = containerPx / (widthMm * PX_PER_MM);
  return Math.min(maxScale, Math.max(MIN_CHEQUE_SCALE, Number.isFinite(fit) ? fit : MIN_CHEQUE_SCALE));
}

export interface ScaledChequeProps {
  children: ReactNode;
  widthMm: number;
  heightMm: number;
  maxScale?: number;
}

export function ScaledCheque({ children, widthMm, heightMm, maxScale = 3 }: ScaledChequeProps) {
  const outer = useRef<HTMLDivElement>(null);
  const [containerPx, setContainerPx] = useState(0);

  // Measured before the first paint, and again whenever the container changes size.
  useLayoutEffect(() => {
    const element = outer.current;
    if (!element) return;
    setContainerPx(element.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setContainerPx(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const scale = chequeScale(containerPx, widthMm, maxScale);
  return (
    <div ref={outer} dir="ltr" style={{ width: "100%", minWidth: 0, display: "flex", justifyContent: "center" }}>
      <div style={{ width: widthMm * PX_PER_MM * scale, height: heightMm * PX_PER_MM * scale, flex: "none" }}>
        <div style={{ width: mm(widthMm), transform: `scale(${scale})`, transformOrigin: "0 0" }}>{children}</div>
      </div>
    </div>
  );
}
