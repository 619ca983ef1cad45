/** The kit's ruler with the canvas's live highlight and the pointer's cursor mark. */
import { Ruler } from "@/app/ui";
import { PX_PER_MM, RULER_PX } from "./canvasMath";
import { rulerCursorStore } from "./gestureViewStore";

export interface EditorRulerProps {
  orientation: "horizontal" | "vertical";
  lengthMm: number;
  zoom: number;
  highlight: { startMm: number; endMm: number } | null;
}

export function EditorRuler({ orientation, lengthMm, zoom, highlight }: EditorRulerProps) {
  const cursor = rulerCursorStore((s) => (orientation === "horizontal" ? s.x : s.y));
  return (
    <Ruler
      orientation={orientation}
      lengthMm={lengthMm}
      zoom={zoom}
      pxPerMm={PX_PER_MM}
      highlight={highlight}
      cursorMm={cursor}
      thickness={RULER_PX}
    />
  );
}
