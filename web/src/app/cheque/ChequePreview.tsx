/** A read-only view of one cheque's render, scaled to the width it is given. */
import { useEffect, useState } from "react";
import { resolveImageUrls, type ImageUrlMap } from "../images";
import type { ChequeRender } from "../render/types";
import { ChequeSurface } from "./ChequeSurface";
import { ScaledCheque } from "./ScaledCheque";

const NO_URLS: ImageUrlMap = {};

export interface ChequePreviewProps {
  render: ChequeRender;
  backgroundUrl?: string | null;
}

export function ChequePreview({ render, backgroundUrl = null }: ChequePreviewProps) {
  const [imageUrls, setImageUrls] = useState<ImageUrlMap>(NO_URLS);

  useEffect(() => {
    let current = true;
    void resolveImageUrls([render]).then((urls) => {
      // The pictures of a render the user has already moved past are not shown on the new one.
      if (current) setImageUrls(urls);
    });
    return () => {
      current = false;
    };
  }, [render]);

  return (
    <ScaledCheque widthMm={render.widthMm} heightMm={render.heightMm} maxScale={1.5}>
      <ChequeSurface render={render} imageUrls={imageUrls} mode="preview" backgroundUrl={backgroundUrl} backgroundOpacity={0.55} />
    </ScaledCheque>
  );
}
