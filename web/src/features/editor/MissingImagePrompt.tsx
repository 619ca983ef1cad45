import { ImageIcon } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

const MISSING_IMAGE_STEPS = [
  { size: 11, block: 2, inline: 6 },
  { size: 10, block: 0, inline: 4 },
  { size: 9, block: 0, inline: 3 },
  { size: 8, block: 0, inline: 2 },
] as const;

/** The prompt in an image zone without a picture, at the largest of four sizes that fits. */
export function MissingImagePrompt({ text, zoom, zone }: { text: string; zoom: number; zone: { w: number; h: number } }) {
  const ref = useRef<HTMLSpanElement>(null);
  const [step, setStep] = useState(0);
  const refit = useCallback(() => {
    const el = ref.current;
    const box = el?.parentElement;
    if (!el || !box) return;
    let chosen = -1;
    for (let i = 0; i < MISSING_IMAGE_STEPS.length; i += 1) {
      const s = MISSING_IMAGE_STEPS[i]!;
      el.style.fontSize = `calc(${s.size} * var(--tq-px))`;
      el.style.padding = `calc(${s.block} * var(--tq-px)) calc(${s.inline} * var(--tq-px))`;
      el.hidden = false;
      if (el.scrollHeight <= box.clientHeight + 0.5 && el.scrollWidth <= box.clientWidth + 0.5) {
        chosen = i;
        break;
      }
    }
    setStep(chosen);
  }, []);
  useLayoutEffect(refit, [refit, text, zoom, zone.w, zone.h]);
  useEffect(() => {
    const el = ref.current?.parentElement;
    if (!el) return;
    const observer = new ResizeObserver(refit);
    observer.observe(el);
    void document.fonts?.ready.then(refit);
    return () => observer.disconnect();
  }, [refit]);
  return (
    <>
      <span ref={ref} className="tq-missing-image" hidden={step < 0}>
        {text}
      </span>
      {step < 0 && (
        <span className="tq-missing-icon" aria-hidden="true">
          <ImageIcon />
        </span>
      )}
    </>
  );
}
