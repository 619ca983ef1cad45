/**
 * The test page over the template's scan, moved and scaled by a correction exactly as the print
 * page moves it, so the user sees what the correction does before printing again.
 */
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ChequeSurface, ScaledCheque } from "../../app/cheque";
import { mm } from "../../app/cheque/surfaceStyles";
import { assetUrl } from "../../app/data/assetStore";
import type { PrintAdjustment } from "../../app/data/repos/printAdjustments";
import type { Template } from "../../app/model/template";
import { adjustmentTransform } from "../../app/print";
import type { ChequeRender } from "../../app/render";

const NO_IMAGES = {};

/** The scan behind a template, or null while it loads, when there is none and when it cannot be read. */
function useBackgroundUrl(assetId: string | null): string | null {
  const [found, setFound] = useState<{ id: string; url: string | null } | null>(null);
  useEffect(() => {
    if (assetId === null) return;
    let current = true;
    assetUrl(assetId).then(
      (url) => current && setFound({ id: assetId, url }),
      (error: unknown) => console.warn("alignment: the template's scan could not be read", error),
    );
    return () => {
      current = false;
    };
  }, [assetId]);
  return found !== null && found.id === assetId ? found.url : null;
}

export interface AlignmentPreviewProps {
  template: Template;
  render: ChequeRender;
  adjustment: PrintAdjustment;
}

export function AlignmentPreview({ template, render, adjustment }: AlignmentPreviewProps) {
  const { t } = useTranslation("alignment");
  const backgroundUrl = useBackgroundUrl(template.backgroundAssetId);
  return (
    <figure className="m-0 rounded-md border border-border bg-surface-2 p-2" data-alignment-preview="" aria-label={t("alignment.preview")}>
      <ScaledCheque widthMm={template.widthMm} heightMm={template.heightMm} maxScale={2}>
        <div style={{ position: "relative", width: mm(template.widthMm), height: mm(template.heightMm), overflow: "hidden", background: "#ffffff" }}>
          {backgroundUrl !== null && (
            <img
              src={backgroundUrl}
              alt=""
              draggable={false}
              style={{ position: "absolute", inset: 0, width: "100%", height: "100%", objectFit: "fill", opacity: 0.6 }}
            />
          )}
          <div style={{ position: "absolute", left: 0, top: 0, transformOrigin: "0 0", transform: adjustmentTransform(adjustment) }} data-preview-adjustment={adjustmentTransform(adjustment)}>
            <ChequeSurface render={render} imageUrls={NO_IMAGES} mode="print" />
          </div>
        </div>
      </ScaledCheque>
    </figure>
  );
}
