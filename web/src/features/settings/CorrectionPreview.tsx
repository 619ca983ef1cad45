import { motion } from "framer-motion";
import { useTranslation } from "react-i18next";
import type { PrinterProfile } from "../../app/data/repos";
import { motionTransition, useMotionTokens } from "../../app/theme";
import { correctionPreviewGeometry, type PreviewSize } from "./correctionPreview";

export interface CorrectionPreviewProps {
  size: PreviewSize;
  profile: PrinterProfile;
}

// The radius: at the drawing's size anything smaller vanishes.
const ANCHOR_DOT_MM = 2.5;

/** The A4 sheet with the cheque where the corrections put it, beside where it would be without them. */
export function CorrectionPreview({ size, profile }: CorrectionPreviewProps) {
  const { t } = useTranslation("settings");
  const tokens = useMotionTokens();
  const geometry = correctionPreviewGeometry(size, profile);
  const transition = motionTransition("base", "standard", tokens);
  return (
    <figure className="m-0 flex flex-col items-center gap-2" data-correction-preview="">
      <svg
        role="img"
        aria-label={t("printers.previewLabel")}
        viewBox={geometry.viewBox.join(" ")}
        className="h-auto w-full max-w-[11rem]"
        // A drawing of the sheet: its left is the sheet's left in every language.
        direction="ltr"
      >
        <rect x={0} y={0} width={geometry.page.widthMm} height={geometry.page.heightMm} className="fill-paper stroke-border-strong" strokeWidth={1} />
        <path d={geometry.plainPath} className="fill-none stroke-fg-subtle" strokeWidth={0.8} strokeDasharray="3 3" data-outline="plain" />
        <motion.path
          initial={false}
          animate={{ d: geometry.correctedPath }}
          transition={transition}
          className="fill-accent/10 stroke-accent"
          strokeWidth={1}
          data-outline="corrected"
          data-path={geometry.correctedPath}
        />
        <motion.circle
          initial={false}
          animate={{ cx: geometry.anchor.x, cy: geometry.anchor.y }}
          transition={transition}
          r={ANCHOR_DOT_MM}
          className="fill-accent"
          data-anchor={`${geometry.anchor.x} ${geometry.anchor.y}`}
        />
      </svg>
      <figcaption className="text-center text-2xs text-fg-subtle">{t("printers.previewCaption")}</figcaption>
    </figure>
  );
}
