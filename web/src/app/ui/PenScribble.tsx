import { memo } from "react";
import { penScribbleCurves } from "./penScribble";

/** A decorative guilloche; hidden from assistive technology. */
export const PenScribble = memo(function PenScribble({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 240 150" aria-hidden="true" focusable="false" className={className} fill="none" strokeWidth={0.5}>
      {penScribbleCurves().map((curve, index) => (
        <path key={index} d={curve.d} style={{ stroke: curve.colour === "accent" ? "rgb(var(--pw-accent))" : "rgb(var(--pw-guide))", strokeOpacity: curve.opacity }} />
      ))}
    </svg>
  );
});
